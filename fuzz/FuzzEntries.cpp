/*
 * Feeds one input at a time to the engine's readers of JSON, scenes, templates, assets, clips,
 * sprites, scripts and preferences, and checks how they answer. An entry hands the input over as
 * text or writes it to a file in a scratch folder; it returns an Outcome when the reader accepted
 * or refused the input, and throws Fault when the answer breaks a rule. Prepare has to run first,
 * since the entries that write files take their folders from the one shared Scratch. Those entries
 * reuse fixed file names, so two of them must not run at once. FindTarget picks an entry from the
 * table by name.
 */
#include "FuzzEntries.h"

#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <mutex>
#include <system_error>

#include "engine/automation/InputScript.h"
#include "engine/automation/ScriptError.h"
#include "engine/content/AnimationClip.h"
#include "engine/core/JsonReader.h"
#include "engine/content/Resources.h"
#include "engine/content/SceneFile.h"
#include "engine/content/Sprite.h"
#include "engine/core/ContentError.h"
#include "engine/core/Log.h"
#include "engine/core/Platform.h"
#include "engine/core/PreferenceStore.h"
#include "game/GameRegistration.h"

namespace Fuzz {
namespace {

namespace fs = std::filesystem;

struct Scratch {
    fs::path Root;      ///< the scratch resources folder
    fs::path DataDir;   ///< the data directory of the preference store
    // Messages of level Error only, added by the sink that Prepare installs. PreferenceFile
    // empties the list before a reload and reads it afterwards.
    std::vector<std::string> LoggedErrors;
};

Scratch& TheScratch() {
    static Scratch scratch;
    return scratch;
}

// Root is the "resources" folder inside the folder mkdtemp made, so its parent holds the data
// folder too and one removal takes both. An empty Root means no folder was made. The error code
// keeps a failed removal from throwing while the process exits.
void RemoveScratch() {
    std::error_code ignored;
    if (!TheScratch().Root.empty()) {
        fs::remove_all(TheScratch().Root.parent_path(), ignored);
    }
}

void WriteFile(const fs::path& file, std::string_view input) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(input.data(), static_cast<std::streamsize>(input.size()));
    // Closing flushes the buffer, so the test below also sees a write that fails only at that
    // point. Callers write outside their try blocks: a full disk escapes as a runtime_error and is
    // not taken for a refusal.
    out.close();
    if (!out) {
        throw std::runtime_error("fuzz: cannot write the input to " + file.string());
    }
}

/// A refusal is clean when it names the file it refuses; every reader promises that.
Outcome Refused(const std::exception& error, const std::string& fileName) {
    const std::string message = error.what();
    if (message.find(fileName) == std::string::npos) {
        throw Fault("the error does not name the file '" + fileName + "': " + message);
    }
    return Outcome{false, message};
}

}  // namespace

void Prepare(const fs::path& contentDir) {
    // If a step below throws, the flag stays unset and the next call runs the steps again.
    static std::once_flag once;
    std::call_once(once, [&] {
        Engine::Log::SetEchoToStandardError(false);
        Engine::Log::AddSink([](Engine::LogLevel level, const std::string& message) {
            // Warnings are dropped here, so a preferences file that causes only warnings counts as
            // read.
            if (level == Engine::LogLevel::Error) {
                TheScratch().LoggedErrors.push_back(message);
            }
        });
        RegisterGameClasses();

        std::string pattern = (fs::temp_directory_path() / "mb-fuzz-XXXXXX").string();
        // mkdtemp replaces the six X's inside `pattern` itself, so from here on the string holds
        // the real folder's path.
        if (::mkdtemp(pattern.data()) == nullptr) {
            throw std::runtime_error("fuzz: cannot make a scratch folder under " + fs::temp_directory_path().string());
        }
        Scratch& scratch = TheScratch();
        scratch.Root = fs::path(pattern) / "resources";
        scratch.DataDir = fs::path(pattern) / "data";
        fs::create_directories(scratch.Root);
        fs::create_directories(scratch.DataDir);
        // A copy, not links: the resources folder refuses a link that leads out of it.
        fs::copy(contentDir, scratch.Root, fs::copy_options::recursive);
        // Registered after TheScratch() was first called: exit handlers and static destructors run
        // in reverse order, so RemoveScratch still finds the Scratch alive.
        std::atexit(RemoveScratch);
        Engine::Resources::SetRoot(scratch.Root);
        Engine::Platform::SetDataDirectory(scratch.DataDir);
    });
}

Outcome JsonText(std::string_view input) {
    const std::string label = "fuzz.json";
    nlohmann::json value;
    try {
        value = Engine::JsonReader::Parse(input, label);
    } catch (const Engine::ContentError& error) {
        return Refused(error, label);
    }
    // What the reader accepted, printed as standard JSON, reads back as the same value.
    const std::string printed = value.dump();
    // This second reading stands outside the try: a ContentError about the reader's own printed
    // text escapes to the caller and is not returned as a refusal.
    if (Engine::JsonReader::Parse(printed, label) != value) {
        throw Fault("the value read differs after printing and reading it again: " + printed.substr(0, 200));
    }
    return Outcome{true, {}};
}

Outcome SceneText(std::string_view input) {
    const std::string label = "fuzz.scene.json";
    std::string written;
    try {
        std::unique_ptr<Engine::Scene> scene = Engine::SceneFile::Parse(std::string(input), label, "Fuzz");
        // Inside the same try as the reading, so a ContentError from this first writing also comes
        // back as a refusal. The second round below turns the same error into a Fault.
        written = Engine::SceneFile::ToText(*scene, label);
    } catch (const Engine::ContentError& error) {
        return Refused(error, label);
    }
    // The writer's text of what was read reads back, and writes the same bytes again.
    std::string again;
    try {
        again = Engine::SceneFile::ToText(*Engine::SceneFile::Parse(written, label, "Fuzz"), label);
    } catch (const Engine::ContentError& error) {
        throw Fault(std::string("the scene as written cannot be read back: ") + error.what());
    }
    if (again != written) {
        throw Fault("the scene written, read and written again changed:\n" + written + "\n---\n" + again);
    }
    return Outcome{true, {}};
}

Outcome TemplateFile(std::string_view input) {
    const std::string name = "fuzz_input";
    WriteFile(TheScratch().Root / (name + ".template.json"), input);
    Outcome outcome;
    try {
        // A null template without an exception gives Read = false with an empty Error.
        outcome.Read = Engine::Resources::LoadTemplate(name) != nullptr;
    } catch (const Engine::ContentError& error) {
        outcome = Refused(error, name + ".template.json");
    }
    // Each input is stored under the same name, so the cache is emptied to have the next one read
    // from its file.
    Engine::Resources::ClearCache();
    return outcome;
}

Outcome DataAssetFile(std::string_view input) {
    const std::string name = "fuzz_input";
    WriteFile(TheScratch().Root / (name + ".asset.json"), input);
    Outcome outcome;
    try {
        outcome.Read = Engine::Resources::LoadAsset(name, typeid(Engine::Asset)) != nullptr;
    } catch (const Engine::ContentError& error) {
        // Replaces the whole outcome, so Read is false and Error holds the message.
        outcome = Refused(error, name + ".asset.json");
    }
    Engine::Resources::ClearCache();
    return outcome;
}

Outcome AnimationClipText(std::string_view input) {
    const std::string name = "fuzz_input";
    WriteFile(TheScratch().Root / (name + ".clip.json"), input);
    std::shared_ptr<Engine::AnimationClip> clip;
    Outcome outcome;
    try {
        clip = Engine::Resources::Load<Engine::AnimationClip>(name);
    } catch (const Engine::ContentError& error) {
        outcome = Refused(error, name + ".clip.json");
    }
    // A clip that was read plays: every curve answers a finite value before, inside and after it.
    if (clip) {
        outcome.Read = true;
        const float length = clip->Length();
        for (const Engine::AnimationCurve& curve : clip->Curves()) {
            // For a clip of length 2 the times are -1, 0, 1, 2 and 3. With length 0 the middle
            // three fall together.
            for (const float time : {-1.0f, 0.0f, length * 0.5f, length, length + 1.0f}) {
                if (!std::isfinite(curve.Evaluate(time))) {
                    throw Fault("the clip's curve '" + curve.Path + "' answers a value that is not finite");
                }
            }
        }
    }
    Engine::Resources::ClearCache();
    return outcome;
}

Outcome SpriteFile(std::string_view input) {
    const fs::path file = TheScratch().Root / "fuzz_input.svg";
    WriteFile(file, input);
    try {
        const std::shared_ptr<Engine::Sprite> sprite = Engine::Sprite::FromFile(file.string());
        if (sprite->TextureWidth() <= 0 || sprite->TextureHeight() <= 0) {
            // Fault is not a ContentError, so the catch below lets it through.
            throw Fault("the sprite was read with the size " + std::to_string(sprite->TextureWidth()) + " x " +
                        std::to_string(sprite->TextureHeight()));
        }
    } catch (const Engine::ContentError& error) {
        // Only the file name has to appear in the message, not the scratch folder's path.
        return Refused(error, file.filename().string());
    }
    return Outcome{true, {}};
}

Outcome InputScriptText(std::string_view input) {
    const std::string label = "fuzz.txt";
    try {
        Engine::InputScript::Parse(std::string(input), label);
    } catch (const Engine::ScriptError& error) {
        return Refused(error, label);
    }
    return Outcome{true, {}};
}

Outcome PreferenceFile(std::string_view input) {
    Scratch& scratch = TheScratch();
    const fs::path file = scratch.DataDir / "preferences.json";
    std::error_code ignored;
    // Whatever the store left here for the previous input goes first, so this input's file is the
    // only one it finds.
    for (const fs::directory_entry& entry : fs::directory_iterator(scratch.DataDir, ignored)) {
        fs::remove(entry.path(), ignored);
    }
    WriteFile(file, input);
    // The store's complaints are taken from the log, not from an exception, so messages of earlier
    // inputs must be gone before the reload.
    scratch.LoggedErrors.clear();
    Engine::PreferenceStore::Reload();
    Engine::PreferenceStore::GetInt("fuzz");
    Outcome outcome;
    outcome.Read = scratch.LoggedErrors.empty();
    if (!outcome.Read) {
        // A copy of the message, which outlives the clear() further down.
        outcome.Error = scratch.LoggedErrors.front();
        if (outcome.Error.find("preferences.json") == std::string::npos) {
            throw Fault("the error does not name the store's file: " + outcome.Error);
        }
    }
    // A store read from any file (or started empty after a bad one) writes a file it reads back.
    Engine::PreferenceStore::SetInt("fuzz", 1);
    // The first reading may have logged an error about the bad input; only errors from reading the
    // store's own file may count now.
    scratch.LoggedErrors.clear();
    Engine::PreferenceStore::Reload();
    if (Engine::PreferenceStore::GetInt("fuzz") != 1 || !scratch.LoggedErrors.empty()) {
        throw Fault("the store cannot read back what it wrote: " +
                    (scratch.LoggedErrors.empty() ? std::string("the value is lost") : scratch.LoggedErrors.front()));
    }
    return outcome;
}

// The table is built once and not changed, so the pointers FindTarget returns stay valid until the
// process exits.
const std::vector<Target>& Targets() {
    static const std::vector<Target> targets = {
        {"reflection_json", ReflectionJsonText},
        {"binary_formatter", BinaryStream},
        {"light_json", LightJsonText},
        {"legacy_date", LegacyDateText},
        {"json_reader", JsonText},
        {"scene_file", SceneText},
        {"template_file", TemplateFile},
        {"data_asset", DataAssetFile},
        {"animation_clip", AnimationClipText},
        {"sprite", SpriteFile},
        {"input_script", InputScriptText},
        {"preference_store", PreferenceFile},
        {"save_file", SaveFileText},
    };
    return targets;
}

// Compares the text of the names, upper and lower case apart. An unknown name gives null, which
// the caller has to test.
const Target* FindTarget(std::string_view name) {
    for (const Target& target : Targets()) {
        if (name == target.Name) {
            return &target;
        }
    }
    return nullptr;
}

}  // namespace Fuzz
