/*
 * Checks the input script from text to effect: parsing and its error messages, playing commands
 * frame by frame, and recording input that replays the same way. FakeTarget stands in for the
 * running program and notes each event with its frame, while Play drives a ScriptPlayer through
 * the frame loop. Commands beyond the built-in ones live in a registry shared by the whole
 * process, so tests that add one remove it again. The recorder tests close the circle by writing a
 * file, loading it as a script and comparing events and frame counts.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/TestSupport.h"
#include "engine/automation/InputRecorder.h"
#include "engine/automation/InputScript.h"
#include "engine/automation/ScriptCommands.h"
#include "engine/automation/ScriptError.h"
#include "engine/automation/ScriptPlayer.h"
#include "engine/core/ContentError.h"

namespace {

using Engine::InputScript;
using Engine::ScriptError;

// What a script did, frame by frame: "F:event" with F the frame the event took effect in (1-based).
class FakeTarget : public Engine::InputTarget {
public:
    // Advanced by Play once a frame is over, so an event raised before a frame carries the number
    // of the frame about to run.
    int Frame = 1;
    std::vector<std::string> Events;

    void PointerDown(int id, Engine::Vector2 p) override { Note("down", id, p); }
    void PointerMove(int id, Engine::Vector2 p) override { Note("move", id, p); }
    void PointerUp(int id, Engine::Vector2 p) override { Note("up", id, p); }
    void PointerCancel(int id) override { Events.push_back(std::to_string(Frame) + ":cancel " + std::to_string(id)); }
    void Back() override { Events.push_back(std::to_string(Frame) + ":back"); }
    void Pause(bool paused) override { Events.push_back(std::to_string(Frame) + (paused ? ":pause" : ":resume")); }
    // Sets a flag besides noting the event, because Play has to stop before the frame that would
    // follow.
    void Quit() override {
        QuitCalled = true;
        Events.push_back(std::to_string(Frame) + ":quit");
    }
    void RunCommand(const Engine::ScriptLine& line) override {
        // The player passes on the parsed line, and the target looks its command up again by name,
        // so the command must still be registered while the script plays.
        const auto* command = Engine::ScriptCommands::Find(line.Command);
        ASSERT_NE(command, nullptr);
        command->Run(line);
        // Noted after Run returns, so a command that throws leaves no event behind.
        Events.push_back(std::to_string(Frame) + ":" + line.Text);
    }
    bool QuitCalled = false;

private:
    void Note(const char* kind, int id, Engine::Vector2 p) {
        // Coordinates go through FormatNumber, so expected events are written as a script would
        // write them, with the pointer id last: "1:down 5 6 0".
        Events.push_back(std::to_string(Frame) + ":" + kind + " " + InputScript::FormatNumber(p.X) + " " +
                         InputScript::FormatNumber(p.Y) + " " + std::to_string(id));
    }
};

// Plays a script to its end as the runner does; returns the frames that ran.
int Play(const InputScript& script, FakeTarget& target, int limit = 10000) {
    Engine::ScriptPlayer player(script, target);
    int frames = 0;
    // The limit ends the loop for a script that would not finish; the test then sees a wrong frame
    // count instead of hanging.
    while (frames < limit) {
        // Asked before BeforeFrame, so a script without commands runs no frame at all.
        if (player.Finished()) {
            break;
        }
        player.BeforeFrame();
        // A quit is raised by BeforeFrame, ahead of its frame, so that frame is neither run nor
        // counted.
        if (target.QuitCalled) {
            break;
        }
        ++frames;  // the frame runs here
        // The target's frame number moves on only after this call, so an event raised here would
        // still belong to the frame just run.
        player.AfterFrame();
        ++target.Frame;
    }
    return frames;
}

// Gives the message of a refused script, or an empty text for one that parses, which then fails
// the caller's search for a fragment. Errors that are not a ScriptError pass through.
std::string ErrorOf(const std::string& text) {
    try {
        InputScript::Parse(text, "test.txt");
    } catch (const ScriptError& error) {
        return error.what();
    }
    return "";
}

TEST(InputScript, ReadsEveryBuiltInCommand) {
    const InputScript script = InputScript::Parse(
        "# a comment\n\n  wait 3  \ndown 10 20\nmove 10.5 -20.25 2\nup 1 2 2\ntap 540 310\n"
        "drag 0 0 100 50 4\npause\nresume\nback\nquit\n",
        "test.txt");
    const auto& commands = script.Commands();
    ASSERT_EQ(commands.size(), 10u);
    EXPECT_EQ(commands[0].Kind, InputScript::Kind::Wait);
    EXPECT_EQ(commands[0].Frames, 3);
    EXPECT_EQ(commands[0].Number, 3);
    // The text is kept without the spaces around it.
    EXPECT_EQ(script.Text(commands[0]), "wait 3");
    EXPECT_EQ(commands[1].Kind, InputScript::Kind::Down);
    // The id was left out of "down 10 20" and defaults to 0; the move after it names pointer 2.
    EXPECT_EQ(commands[1].PointerId, 0);
    EXPECT_EQ(commands[2].PointerId, 2);
    EXPECT_FLOAT_EQ(commands[2].From.X, 10.5f);
    EXPECT_FLOAT_EQ(commands[2].From.Y, -20.25f);
    EXPECT_EQ(commands[4].Kind, InputScript::Kind::Tap);
    EXPECT_EQ(commands[5].Kind, InputScript::Kind::Drag);
    EXPECT_EQ(commands[5].Steps, 4);
    EXPECT_FLOAT_EQ(commands[5].To.X, 100.0f);
    EXPECT_EQ(commands[6].Kind, InputScript::Kind::Pause);
    EXPECT_EQ(commands[7].Kind, InputScript::Kind::Resume);
    EXPECT_EQ(commands[8].Kind, InputScript::Kind::Back);
    EXPECT_EQ(commands[9].Kind, InputScript::Kind::Quit);
}

TEST(InputScript, BadLinesNameTheScriptTheLineNumberTheLineAndTheFault) {
    struct Case {
        const char* Text;
        const char* Expected;
    };
    const Case cases[] = {
        {"tapp 1 2", "test.txt:1: \"tapp 1 2\": unknown command \"tapp\""},
        {"wait", "expected \"wait N\", found 0 words"},
        {"wait -1", "N must be a whole number"},
        {"wait 2.5", "N must be a whole number"},
        {"wait 99999999999", "N must be at most 100000"},
        {"wait 100001", "N must be at most 100000, found 100001"},
        {"drag 0 0 1 1 100001", "STEPS must be at most 100000, found 100001"},
        {"up 1 2 256", "ID must be at most 255, found 256"},
        {"down 1", "expected \"down X Y [ID]\""},
        {"down 1 2 3 4", "found 4 words"},
        {"down x 2", "X must be a decimal number, found \"x\""},
        {"down 1e3 2", "X must be a decimal number"},
        {"move 1 nan", "Y must be a decimal number"},
        {"up 1 2 -1", "ID must be a whole number"},
        {"tap 1 2 3", "expected \"tap X Y\""},
        {"tap 1 9999999", "Y is out of range"},
        {"drag 0 0 1 1 0", "STEPS must be at least 1"},
        {"drag 0 0 1 1", "expected \"drag X1 Y1 X2 Y2 STEPS\""},
        {"pause now", "expected \"pause\", found 1 word"},
        {"quit 1", "expected \"quit\""},
        {"back 2", "expected \"back\", found 1 word"},
    };
    for (const Case& c : cases) {
        const std::string error = ErrorOf(c.Text);
        EXPECT_NE(error.find(c.Expected), std::string::npos) << c.Text << " gave: " << error;
        EXPECT_NE(error.find("test.txt:1:"), std::string::npos) << error;
    }
}

TEST(InputScript, CountsAtTheirBoundAreRead) {
    // The largest values accepted; the cases above refuse the next one up, 100001 and 256.
    const InputScript script = InputScript::Parse("wait 100000\ndrag 0 0 1 1 100000\nup 1 2 255\n", "s");
    ASSERT_EQ(script.Commands().size(), 3u);
    EXPECT_EQ(script.Commands()[0].Frames, InputScript::MaxWaitFrames);
    EXPECT_EQ(script.Commands()[1].Steps, InputScript::MaxDragSteps);
    EXPECT_EQ(script.Commands()[2].PointerId, InputScript::MaxPointerId);
}

TEST(InputScript, AScriptOfMoreDragStepsThanTheBoundIsRefusedBeforeItPlays) {
    std::string text;
    // Ten drags of 100000 steps add up to exactly the 1000000 allowed for a script, and the text
    // still parses.
    for (int i = 0; i < 10; ++i) {
        text += "drag 0 0 1 1 100000\n";
    }
    EXPECT_NO_THROW(InputScript::Parse(text, "s"));
    const std::string error = ErrorOf(text + "drag 0 0 1 1 1\n");
    EXPECT_NE(error.find(":11: \"drag 0 0 1 1 1\": the drags of the script take more than 1000000 steps"),
              std::string::npos)
        << error;
}

TEST(InputScript, AnOverlongLineIsRefusedAndQuotedOnceCutWithItsLength) {
    // "wait 1" is 6 bytes, so 994 spaces bring the line to exactly 1000.
    const std::string atBound = "wait 1" + std::string(InputScript::MaxLineBytes - 6, ' ');
    EXPECT_NO_THROW(InputScript::Parse(atBound + "\n", "s"));
    // One byte more: 6 and 995 make 1001.
    const std::string longLine = "wait 1" + std::string(InputScript::MaxLineBytes - 5, 'x');
    const std::string error = ErrorOf(longLine);
    EXPECT_NE(error.find("the line is 1001 bytes long, more than the 1000"), std::string::npos) << error;
    EXPECT_NE(error.find("... (1001 bytes)"), std::string::npos) << error;
    // A message under 300 bytes cannot hold the 1001-byte line, so the quotation has to be cut,
    // and once only.
    EXPECT_LT(error.size(), 300u) << error;
    // A control byte in a line is shown, never copied.
    const std::string control = ErrorOf(std::string("wait \x01\x1b", 7));
    EXPECT_NE(control.find("\\x01\\x1b"), std::string::npos) << control;
    EXPECT_EQ(control.find('\x1b'), std::string::npos) << control;
}

TEST(InputScript, AFileLargerThanTheBoundIsRefusedBeforeItIsRead) {
    TestSupport::TempDir dir;
    // The inner block closes the stream before the file is resized, so the line is on disk and no
    // later flush interferes.
    const auto file = dir.Path() / "huge.txt";
    {
        std::ofstream out(file, std::ios::binary);
        out << "wait 1\n";
    }
    // Grows the file to one byte over the bound, 8388609, without the test having to write that
    // much.
    std::filesystem::resize_file(file, InputScript::MaxFileBytes + 1);
    try {
        InputScript::Load(file);
        FAIL() << "expected a script error";
    } catch (const ScriptError& error) {
        EXPECT_NE(std::string(error.what()).find("huge.txt: the input script is 8388609 bytes, more than the 8388608"),
                  std::string::npos)
            << error.what();
    }
}

TEST(InputScript, AMillionLinesAreHeldInAFewTensOfBytesEach) {
    // The lines a long recording is made of; the drags stay within the script's bound of steps.
    const std::string lines[] = {"wait 1\n", "move 10.5 -20.25 2\n", "# a note\n", "tap 540 310\n",
                                 "drag 0 0 100 50 4\n", "down 1 2\n"};
    constexpr std::size_t Lines = 1000000;
    // Read as a file is read: into a text of its own size.
    std::size_t textBytes = 0;
    // A first pass adds up the exact size, so that the reserved text has no spare room to blur the
    // memory check below.
    for (std::size_t i = 0; i < Lines; ++i) {
        textBytes += lines[i % std::size(lines)].size();
    }
    std::string text;
    text.reserve(textBytes);
    std::size_t commandLines = 0;
    for (std::size_t i = 0; i < Lines; ++i) {
        const std::string& line = lines[i % std::size(lines)];
        text += line;
        // Comment lines produce no command, so one line in six is left out of the count.
        commandLines += line[0] == '#' ? 0 : 1;
    }
    // Moved and not copied, so the script can take over the buffer.
    const InputScript script = InputScript::Parse(std::move(text), "million.txt");
    ASSERT_EQ(script.Commands().size(), commandLines);
    // The text once, and 32 bytes a command beside it: no copy of the text, no room kept spare.
    EXPECT_LE(script.HeldBytes(), textBytes + commandLines * 32 + 1024);
    // The six lines average about 12.3 bytes, and five in six cost up to 32 more, about 26.7 a
    // line. That makes roughly 39 bytes, which leaves some room under 48.
    const double perLine = static_cast<double>(script.HeldBytes()) / Lines;
    EXPECT_LT(perLine, 48.0);
    // What is held still tells each line as it was written.
    const auto& last = script.Commands().back();
    // The last index, 999999, leaves 3 when divided by 6, which picks the tap line. Line numbers
    // count the comments too, so the last one equals the number of lines.
    EXPECT_EQ(last.Number, static_cast<int>(Lines));
    EXPECT_EQ(script.Text(last), "tap 540 310");
    const Engine::ScriptLine line = script.LineOf(script.Commands()[1]);
    EXPECT_EQ(line.Number, 2);
    EXPECT_EQ(line.Command, "move");
    EXPECT_EQ(line.Arguments, (std::vector<std::string>{"10.5", "-20.25", "2"}));
}

TEST(InputScript, LineNumbersCountCommentsAndBlankLines) {
    const std::string error = ErrorOf("# setup\n\nwait 1\n  bogus  \n");
    EXPECT_NE(error.find("test.txt:4: \"bogus\": unknown command"), std::string::npos) << error;
}

TEST(InputScript, SpawnWithoutTheGameSaysNoGameIsLoaded) {
    // The test holds only where no game has registered "spawn". With the command present, the line
    // would be checked by that command instead.
    ASSERT_EQ(Engine::ScriptCommands::Find("spawn"), nullptr);
    const std::string error = ErrorOf("spawn shell 0 1 1");
    EXPECT_NE(error.find("test.txt:1: \"spawn shell 0 1 1\""), std::string::npos) << error;
    // A game command gets its own explanation instead of the plain "unknown command", which would
    // suggest a typing mistake.
    EXPECT_NE(error.find("no game is loaded"), std::string::npos) << error;
}

TEST(InputScript, MissingFileIsAScriptErrorNamingIt) {
    TestSupport::TempDir dir;
    try {
        InputScript::Load(dir.Path() / "absent.txt");
        FAIL() << "expected a script error";
    } catch (const ScriptError& error) {
        // The same error type as for a bad line, so a caller handles an unreadable file and a
        // faulty one in one place.
        EXPECT_NE(std::string(error.what()).find("absent.txt: cannot read"), std::string::npos) << error.what();
    }
}

TEST(InputScript, NumbersAreWrittenAsScriptsReadThem) {
    EXPECT_EQ(InputScript::FormatNumber(540.0f), "540");
    EXPECT_EQ(InputScript::FormatNumber(10.5f), "10.5");
    // Two decimals at most, with trailing zeros dropped. A small negative value rounds to zero and
    // must lose its sign, or "-0" would appear.
    EXPECT_EQ(InputScript::FormatNumber(-0.001f), "0");
    // The nearest float to 1.005 lies slightly below it, so it rounds to 1.00 and is written as
    // "1".
    EXPECT_EQ(InputScript::FormatNumber(1.005f), "1");
    EXPECT_EQ(InputScript::FormatNumber(-3.25f), "-3.25");
}

TEST(ScriptPlayer, EachCommandTakesEffectAtTheStartOfTheNextFrameInOrder) {
    FakeTarget target;
    const int frames =
        Play(InputScript::Parse("down 1 2\nmove 3 4\nwait 2\nup 3 4\nback\nwait 1\nback\n", "s"), target);
    EXPECT_EQ(target.Events,
              (std::vector<std::string>{"1:down 1 2 0", "1:move 3 4 0", "3:up 3 4 0", "3:back", "4:back"}));
    EXPECT_EQ(frames, 4);  // the last back's frame runs too
}

TEST(ScriptPlayer, TapAndDragLetTheirOwnFramesPass) {
    FakeTarget target;
    // The tap takes two frames, down in 1 and up in 2. The drag takes its steps plus two: down in
    // 3, a third of the way in each of 4, 5 and 6, and up in 7. With the wait that makes 2 + 5 + 1
    // = 8 frames.
    const int frames = Play(InputScript::Parse("tap 5 6\ndrag 0 0 30 60 3\nwait 1\n", "s"), target);
    EXPECT_EQ(target.Events, (std::vector<std::string>{"1:down 5 6 0", "2:up 5 6 0", "3:down 0 0 0", "4:move 10 20 0",
                                                       "5:move 20 40 0", "6:move 30 60 0", "7:up 30 60 0"}));
    EXPECT_EQ(frames, 8);
}

TEST(ScriptPlayer, QuitStopsBeforeItsFrameAndIgnoresTheRest) {
    FakeTarget target;
    // Four frames run, then quit is raised at the start of the fifth, so the event says 5 while
    // the count stays 4.
    const int frames = Play(InputScript::Parse("wait 4\nquit\ntap 1 1\n", "s"), target);
    EXPECT_EQ(frames, 4);
    EXPECT_EQ(target.Events, (std::vector<std::string>{"5:quit"}));
}

TEST(ScriptPlayer, AnEmptyScriptRunsNoFrame) {
    FakeTarget target;
    // A comment leaves no commands, so the player is finished before the first frame.
    EXPECT_EQ(Play(InputScript::Parse("# nothing\n", "s"), target), 0);
}

TEST(ScriptPlayer, ExtraCommandsAreCheckedWhenReadAndRunInTheirFrame) {
    std::vector<std::string> ran;
    // The first function checks a line while the script is read, the second runs it in its frame.
    // The second refers to the local list, so the command must not outlive this test.
    Engine::ScriptCommands::Register({"ping", "WORD",
                                      [](const Engine::ScriptLine& line) {
                                          if (line.Arguments.size() != 1) {
                                              // The command gives just its own reason; the parser
                                              // puts the script name, the line number and the
                                              // quoted line in front, as the check below expects.
                                              throw ScriptError("expected \"ping WORD\"");
                                          }
                                      },
                                      [&](const Engine::ScriptLine& line) {
                                          if (line.Arguments[0] == "fail") {
                                              throw ScriptError("the tile is occupied");
                                          }
                                          ran.push_back(line.Arguments[0]);
                                      }});
    EXPECT_NE(ErrorOf("wait 1\nping\n").find("test.txt:2: \"ping\": expected \"ping WORD\""), std::string::npos);

    FakeTarget target;
    Play(InputScript::Parse("wait 2\nping hello\n", "s"), target);
    EXPECT_EQ(ran, (std::vector<std::string>{"hello"}));
    EXPECT_EQ(target.Events, (std::vector<std::string>{"3:ping hello"}));

    FakeTarget failing;
    try {
        Play(InputScript::Parse("wait 1\nping fail\n", "s.txt"), failing);
        FAIL() << "expected a script error";
    } catch (const ScriptError& error) {
        EXPECT_NE(std::string(error.what()).find("s.txt:2: \"ping fail\": the tile is occupied"), std::string::npos)
            << error.what();
    }
    // The registry outlives the test. Left in place, the command would refer to a list that is
    // gone and could be found by later tests.
    Engine::ScriptCommands::Unregister("ping");
}

TEST(ScriptPlayer, BrokenContentFoundByAnExtraCommandStaysAContentError) {
    Engine::ScriptCommands::Register({"load", "PART",
                                      [](const Engine::ScriptLine& line) {
                                          // The argument chooses the stage: "early" fails while
                                          // the script is read, and another word passes and fails
                                          // when it runs.
                                          if (line.Arguments.at(0) == "early") {
                                              throw Engine::ContentError("data/x.asset.json: broken");
                                          }
                                      },
                                      [](const Engine::ScriptLine&) {
                                          throw Engine::ContentError("items/x_0.svg: the SVG is cut short");
                                      }});
    try {
        InputScript::Parse("load early\n", "s.txt");
        // ADD_FAILURE lets the test go on, so the command is still unregistered at the end.
        ADD_FAILURE() << "expected a content error";
    } catch (const Engine::ContentError& error) {
        EXPECT_NE(std::string(error.what()).find("s.txt:1: \"load early\": data/x.asset.json: broken"),
                  std::string::npos)
            << error.what();
    }
    FakeTarget target;
    try {
        Play(InputScript::Parse("wait 1\nload late\n", "s.txt"), target);
        // Comes first to give a clear message if broken content was turned into a script error;
        // the right type reaches the next handler, with the script line added to its text.
        ADD_FAILURE() << "expected a content error";
    } catch (const ScriptError& error) {
        ADD_FAILURE() << "reported as a script error: " << error.what();
    } catch (const Engine::ContentError& error) {
        EXPECT_NE(std::string(error.what()).find("s.txt:2: \"load late\": items/x_0.svg: the SVG is cut short"),
                  std::string::npos)
            << error.what();
    }
    Engine::ScriptCommands::Unregister("load");
}

TEST(ScriptCommands, BuiltInCommandsCannotBeReplaced) {
    TestSupport::LogCapture log;
    Engine::ScriptCommands::Register({"tap", "", nullptr, [](const Engine::ScriptLine&) {}});
    // Built-in commands are not kept in this registry, so a refused registration leaves nothing to
    // find.
    EXPECT_EQ(Engine::ScriptCommands::Find("tap"), nullptr);
    EXPECT_EQ(log.Count(Engine::LogLevel::Warning, "'tap' is built in"), 1u);
}

TEST(InputRecorder, ARecordingReplaysTheSameInputInTheSameFrames) {
    TestSupport::TempDir dir;
    const auto file = dir.Path() / "recording.txt";
    Engine::InputRecorder recorder;
    const auto opened = recorder.Open(file);
    ASSERT_TRUE(opened) << TestSupport::ErrorText(opened);
    // Frames completed when each line took effect, as the runner passes them.
    recorder.PointerLine(0, "down", 0, {540.0f, 310.0f});
    // Written with two decimals, so 545.257 comes back as 545.26. The replay is exact to what the
    // file holds, not to the original float.
    recorder.PointerLine(2, "move", 0, {545.257f, 320.0f});
    recorder.PointerLine(2, "down", 3, {10.0f, 20.0f});
    recorder.Write(4, "back");
    recorder.Write(5, "pause");
    recorder.Write(9, "resume");
    recorder.PointerLine(9, "up", 0, {545.26f, 320.0f});
    // The last input came after 9 frames, so the recording also has to carry the 3 idle ones for
    // the replay to reach 12. It must be finished before the file is loaded.
    recorder.Finish(12);

    FakeTarget target;
    const int frames = Play(InputScript::Load(file), target);
    EXPECT_EQ(frames, 12);
    EXPECT_EQ(target.Events, (std::vector<std::string>{"1:down 540 310 0", "3:move 545.26 320 0", "3:down 10 20 3",
                                                       "5:back", "6:pause", "10:resume", "10:up 545.26 320 0"}));
}

TEST(InputRecorder, AQuitIsTheLastLineAndEndsTheReplayWhereTheRunEnded) {
    TestSupport::TempDir dir;
    const auto file = dir.Path() / "recording.txt";
    Engine::InputRecorder recorder;
    ASSERT_TRUE(recorder.Open(file));
    recorder.Write(7, "quit");
    // The quit already stands at 7 completed frames, so there is no time left to add, and nothing
    // may follow it.
    recorder.Finish(7);
    FakeTarget target;
    EXPECT_EQ(Play(InputScript::Load(file), target), 7);
    // The quit is raised ahead of the eighth frame, which does not run, so 7 frames match the
    // recorded run.
    EXPECT_EQ(target.Events, (std::vector<std::string>{"8:quit"}));
}

TEST(InputRecorder, AFileThatCannotBeWrittenIsReported) {
    TestSupport::TempDir dir;
    Engine::InputRecorder recorder;
    // Open does not create the missing folder; it returns the failure as a result instead of
    // throwing.
    const auto opened = recorder.Open(dir.Path() / "missing-folder" / "r.txt");
    ASSERT_FALSE(opened);
    const std::string error = opened.Error().what();
    EXPECT_NE(error.find("cannot write the recording"), std::string::npos) << error;
}

}  // namespace
