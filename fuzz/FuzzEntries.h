#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

/// The readers of outside input, each fed one input the way the game feeds it: the fuzzers run
/// them on generated inputs, and the regression test replays the inputs kept under
/// fuzz/regressions/<target>/. A reader may accept an input or refuse it with its own error that
/// names the file; anything else (a crash, another exception, an error that does not name the file,
/// a text the reader wrote but cannot read back) is a fault.
namespace Fuzz {

/// Thrown when a reader answers an input in a way no reader may: the fuzzers let it escape, so
/// libFuzzer stops on it as on a crash.
class Fault : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

/// What a reader made of one input: read, or refused with this error.
struct Outcome {
    bool Read = false;
    std::string Error;
};

using Entry = Outcome (*)(std::string_view input);

struct Target {
    const char* Name;
    Fuzz::Entry Entry;
};

/// Every reader, by target name (the fuzzer's name without "fuzz_", the folder under regressions/).
const std::vector<Target>& Targets();
const Target* FindTarget(std::string_view name);

/// Once per process, before the first input: registers the game's classes, silences the log, and
/// lays a scratch resources folder whose entries link to `contentDir` (so inputs can name the real
/// templates and assets) beside the files the inputs are written to. Removed at exit.
void Prepare(const std::filesystem::path& contentDir);

Outcome ReflectionJsonText(std::string_view input);
Outcome BinaryStream(std::string_view input);
Outcome LightJsonText(std::string_view input);
Outcome LegacyDateText(std::string_view input);

/// A seed input for a fuzzer: its file name under fuzz/seeds/<target>/ and its bytes.
struct Seed {
    std::string Name;
    std::string Bytes;
};
/// The seeds of the serializers' fuzzers, written by the libraries themselves (plus the tests'
/// inputs); tests/fuzz checks the files kept under fuzz/seeds/ are these.
std::vector<Seed> SerializationSeeds(std::string_view target);

Outcome JsonText(std::string_view input);
Outcome SceneText(std::string_view input);
Outcome TemplateFile(std::string_view input);
Outcome DataAssetFile(std::string_view input);
Outcome AnimationClipText(std::string_view input);
Outcome SpriteFile(std::string_view input);
Outcome InputScriptText(std::string_view input);
Outcome PreferenceFile(std::string_view input);
Outcome SaveFileText(std::string_view input);

}  // namespace Fuzz
