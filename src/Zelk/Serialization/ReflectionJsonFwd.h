#pragma once

// What a header needs to declare that its class can be written by the reflection JSON library:
//     static void DescribeJson(Zelk::Serialization::JsonClassBuilder<T>& c);
// defined in the class's source, which includes "Zelk/Serialization/ReflectionJson.h".

namespace Zelk::Serialization {

template <class T>
class JsonClassBuilder;

}  // namespace Zelk::Serialization
