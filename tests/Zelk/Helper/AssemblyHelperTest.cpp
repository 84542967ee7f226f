/*
 * Tests finding and creating concrete types through a hand-filled registry, since C++ cannot list
 * a class's subclasses by itself. The sample classes are registered with their module, bases and
 * interfaces, and queries then follow those recorded links. Results stay within the module of the
 * queried type and come in registration order. Instances are made from the same result, so one
 * type that cannot be constructed fails the whole request.
 */
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <typeindex>
#include <vector>

#include "Zelk/Helper/AssemblyHelper.h"

using Zelk::Helper::AssemblyHelper;
using Zelk::Helper::TypeRegistry;

namespace {

// Module "Platforms": an interface with concrete and abstract implementations.
class IPlatform {
public:
    virtual ~IPlatform() = default;
    virtual std::string Name() const = 0;
};
// Abstract because it leaves Name pure; queries must pass through it to FirstPlatform without
// returning it.
class AbstractPlatform : public IPlatform {};
class FirstPlatform : public AbstractPlatform {
public:
    std::string Name() const override { return "first"; }
};
class Unrelated {
public:
    virtual ~Unrelated() = default;
};
// Has no pure virtual left, so the language does not see it as abstract; the protected constructor
// is what keeps it from being made on its own.
class BaseOnly : public IPlatform {
public:
    std::string Name() const override { return "base only"; }

protected:
    BaseOnly() = default;
};
// IPlatform is the second base, so its subobject normally lies at an offset, and a pointer to the
// whole object cannot simply be reinterpreted as an IPlatform pointer.
class SecondPlatform : public Unrelated, public IPlatform {
public:
    std::string Name() const override { return "second"; }
};
// Module "Needy": an implementation that cannot be made without an argument.
class INeedy {
public:
    virtual ~INeedy() = default;
};
class Fine : public INeedy {};
class NeedsArgument : public INeedy {
public:
    explicit NeedsArgument(int) {}
};

// Module "Other": implements the same interface, but is not searched.
class ElsewherePlatform : public IPlatform {
public:
    std::string Name() const override { return "elsewhere"; }
};

// Module "Generics": an open generic base and classes derived from its closed forms.
struct PoolOpen {};
// A template has no typeid until it is given arguments, so the empty PoolOpen struct serves as the
// key for all forms of Pool.
template <class T>
class Pool {
public:
    virtual ~Pool() = default;
};
class IntPool : public Pool<int> {};
class FloatPoolChild : public Pool<float> {};
class GrandChild : public FloatPoolChild {};
// Fill stays pure, so the registered AbstractPool<int> must be missing from the results although
// it derives from Pool<int>.
template <class T>
class AbstractPool : public Pool<T> {
public:
    virtual void Fill() = 0;
};

// Fills the registry before each test; the order of the calls matters, because the expected lists
// follow it.
class AssemblyHelperTest : public ::testing::Test {
protected:
    // The registry is the program's own (the framework's classes are in it too), so each module
    // here has a name of its own and registering again changes nothing.
    AssemblyHelperTest() {
        TypeRegistry::AddInterface<IPlatform>("Platforms");
        TypeRegistry::Add<AbstractPlatform>("Platforms").Implements<IPlatform>();
        // Registered ahead of FirstPlatform, so it comes first in the interface's results. It also
        // names Unrelated as its base one line before that class is registered, so links may point
        // forward.
        TypeRegistry::Add<SecondPlatform>("Platforms").Base<Unrelated>().Implements<IPlatform>();
        TypeRegistry::Add<Unrelated>("Platforms");
        // Only the direct base is given; the interface is reached through AbstractPlatform's own
        // entry.
        TypeRegistry::Add<FirstPlatform>("Platforms").Base<AbstractPlatform>();
        // Abstract() marks by hand what the protected constructor implies, and so keeps the class
        // out of the results.
        TypeRegistry::Add<BaseOnly>("Platforms").Implements<IPlatform>().Abstract();
        TypeRegistry::Add<ElsewherePlatform>("Other").Implements<IPlatform>();

        TypeRegistry::AddGenericDefinition(typeid(PoolOpen), "Generics");
        // GenericOf ties a closed form to the open key; the classes derived from it need only
        // their ordinary base link.
        TypeRegistry::Add<Pool<int>>("Generics").GenericOf(typeid(PoolOpen));
        TypeRegistry::Add<IntPool>("Generics").Base<Pool<int>>();
        TypeRegistry::Add<Pool<float>>("Generics").GenericOf(typeid(PoolOpen));
        TypeRegistry::Add<AbstractPool<int>>("Generics").Base<Pool<int>>();
        TypeRegistry::Add<FloatPoolChild>("Generics").Base<Pool<float>>();
        TypeRegistry::Add<GrandChild>("Generics").Base<FloatPoolChild>();
    }
};

using Types = std::vector<std::type_index>;

TEST_F(AssemblyHelperTest, AnInterfaceFindsTheConcreteImplementationsOfItsModuleInOrder) {
    // ElsewherePlatform implements the interface too but belongs to module "Other", so it is not
    // listed.
    EXPECT_EQ(AssemblyHelper::GetConcreteDerivedTypes(typeid(IPlatform)),
              (Types{typeid(SecondPlatform), typeid(FirstPlatform)}));
}

TEST_F(AssemblyHelperTest, AClassFindsItselfAndItsSubclassesWhenConcrete) {
    EXPECT_EQ(AssemblyHelper::GetConcreteDerivedTypes(typeid(AbstractPlatform)), (Types{typeid(FirstPlatform)}));
    EXPECT_EQ(AssemblyHelper::GetConcreteDerivedTypes(typeid(Unrelated)),
              (Types{typeid(SecondPlatform), typeid(Unrelated)}));
}

TEST_F(AssemblyHelperTest, AnOpenGenericFindsTheClassesOfEveryClosedFormAlongBaseClasses) {
    // GrandChild is found by way of FloatPoolChild and Pool<float>, three links below the open
    // key.
    EXPECT_EQ(AssemblyHelper::GetConcreteDerivedTypes(typeid(PoolOpen)),
              (Types{typeid(Pool<int>), typeid(IntPool), typeid(Pool<float>), typeid(FloatPoolChild),
                     typeid(GrandChild)}));
    // A closed form is an ordinary class.
    EXPECT_EQ(AssemblyHelper::GetConcreteDerivedTypes(typeid(Pool<float>)),
              (Types{typeid(Pool<float>), typeid(FloatPoolChild), typeid(GrandChild)}));
}

TEST_F(AssemblyHelperTest, CreateInstancesOfMakesOneOfEachConcreteType) {
    std::vector<std::unique_ptr<IPlatform>> made = AssemblyHelper::CreateInstancesOf<IPlatform>();
    ASSERT_EQ(made.size(), 2u);
    EXPECT_EQ(made[0]->Name(), "second");  // reached through a second base: the address is adjusted
    EXPECT_EQ(made[1]->Name(), "first");
}

TEST_F(AssemblyHelperTest, ATypeWithoutAParameterlessConstructorFailsTheWholeCall) {
    TypeRegistry::AddInterface<INeedy>("Needy");
    TypeRegistry::Add<Fine>("Needy").Implements<INeedy>();
    TypeRegistry::Add<NeedsArgument>("Needy").Implements<INeedy>();
    // Fine could be constructed, but the call throws instead of returning a partial list, and the
    // message must name the type at fault.
    try {
        AssemblyHelper::CreateInstancesOf<INeedy>();
        ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& error) {
        EXPECT_NE(std::string(error.what()).find("NeedsArgument"), std::string::npos) << error.what();
    }
}

TEST_F(AssemblyHelperTest, AnUnregisteredTypeIsAnError) {
    // Local to the test and not registered: the query throws rather than returning an empty list,
    // which could pass for "no subclasses".
    struct Stranger {};
    EXPECT_THROW(AssemblyHelper::GetConcreteDerivedTypes(typeid(Stranger)), std::invalid_argument);
}

TEST_F(AssemblyHelperTest, RegisteringAgainKeepsTheFirstEntry) {
    // Were this second entry accepted, FirstPlatform would move to "Other" and the interface would
    // find one type instead of two.
    TypeRegistry::Add<FirstPlatform>("Other");
    EXPECT_EQ(TypeRegistry::Find(typeid(FirstPlatform))->Module, "Platforms");
    EXPECT_EQ(AssemblyHelper::GetConcreteDerivedTypes(typeid(IPlatform)).size(), 2u);
}

}  // namespace
