/*
 * Checks the track editing tools at two levels. The first tests attach the editor components to
 * small scenes built in memory and inspect the objects afterwards. The TrackTools tests go through
 * the command line instead: CopyContent makes a private copy of the game's content, RunTool parses
 * the arguments and runs the tool on it, and ReadAll fetches the file for comparison. Because
 * several commands rewrite the track in place, these tests must work on the copy and never on the
 * source tree, and they remove it at the end. One of them also races the edited track with the
 * real game binary.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/physics/Collider.h"
#include "race/ContentLoader.h"
#include "tests/support/ProcessRun.h"
#include "tools/CarRankingPoints.h"
#include "tools/ColliderFinder.h"
#include "tools/NameEditor.h"
#include "tools/ObjectRaplacer.h"
#include "tools/TrackTools.h"

namespace fs = std::filesystem;

namespace {

// Counts the checkpoint numbers it is told, as a checkpoint's own child might.
class NumberListener : public tw::Component {
  public:
    // Keeps the numbers in order of arrival, repeats included, so a test can tell one message from
    // two.
    std::vector<int> heard;
    // Binding the method under its name lets a message that carries only that name reach it,
    // without the sender knowing this type.
    NumberListener() { Bind("SetCheckpointNumber", &NumberListener::SetCheckpointNumber); }
    void SetCheckpointNumber(int n) { heard.push_back(n); }
};

// Binary mode keeps the bytes exactly as stored, so comparing two results also compares formatting
// and line ends. A file that cannot be opened gives an empty string.
std::string ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Returns a new directory holding a full copy of the content folder; the caller removes it.
// mkdtemp replaces the XXXXXX inside the string it is given, so it needs a writable one, and
// without the recursive option the subfolders, tracks among them, would not be copied.
fs::path CopyContent() {
    std::string tmpl = (fs::temp_directory_path() / "tw-tools-XXXXXX").string();
    const fs::path dir = mkdtemp(tmpl.data());
    fs::copy(fs::path(TW_SOURCE_DIR) / "content", dir / "content", fs::copy_options::recursive);
    return dir;
}

// Returns 2 with the parser's message in report when the arguments are bad, and otherwise the
// tool's own status and report. Callers can therefore check one code and one text, whichever stage
// refused.
int RunTool(std::vector<std::string> args, std::string& report) {
    TrackToolOptions o;
    std::string error;
    if (!ParseTrackToolArgs(args, o, error)) {
        report = error;
        return 2;
    }
    return RunTrackTool(o, report);
}

}  // namespace

TEST(NameEditor, NumbersCheckpointsInChildOrderAndTellsTheirDescendants) {
    tw::Scene scene("Edit");
    tw::GameObject* parent = scene.CreateObject("CheckPoints");
    std::vector<NumberListener*> listeners;
    // The names are deliberately out of alphabetical order, so numbering by sorted name instead of
    // by child position would be caught.
    for (const char* name : {"Start", "b", "a", "x", "FinishPoint"}) {
        tw::GameObject* cp = scene.CreateObject(name, parent);
        listeners.push_back(scene.CreateObject("Marker", cp)->AddComponent<NumberListener>());
    }
    auto* editor = parent->AddComponent<NameEditor>();
    for (int run = 0; run < 2; ++run) {  // a second run gives the same names, not doubled lists
        editor->GetCheckPoints();
        editor->RenamePoints();
    }
    ASSERT_EQ(editor->childObjects.size(), 5u);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(parent->children()[i]->name, "CheckPoint" + std::to_string(i));
        // Each of the two runs sends the number once, so the marker under checkpoint 3 has heard
        // {3, 3}.
        EXPECT_EQ(listeners[i]->heard, (std::vector<int>{i, i}));
    }
}

TEST(ColliderFinder, FindsByTagAndItsNameFieldAddsOneBoxAndMovesEveryMatchingChild) {
    tw::Scene scene("Edit");
    tw::GameObject* holder = scene.CreateObject("Barriers");
    for (const char* name : {"Cone_1", "Cone_2", "Tires_1", "Cone_3"}) scene.CreateObject(name, holder);
    // Its own tag, Prop, keeps this object out of the list of three below, although its name holds
    // Cone. FindAndSetChild goes by name and moves it with the others.
    scene.CreateObject("Cone_Tagged", holder)->tag = "Prop";
    tw::GameObject* newParent = scene.CreateObject("Props");

    auto* finder = holder->AddComponent<ColliderFinder>();
    finder->findItemName = "Cone";
    finder->FindObjectsWithTag();
    finder->FindObjectsWithTag();  // running it again does not list anything twice
    ASSERT_EQ(finder->listOfobjects.size(), 3u);
    finder->AddBoxCollider();
    // The second call must notice the box left by the first, so that each listed object ends up
    // with exactly one.
    finder->AddBoxCollider();
    for (auto& h : finder->listOfobjects)
        EXPECT_EQ(h->GetComponents<tw::BoxCollider>().size(), 1u) << h->name;
    EXPECT_EQ(scene.Find("Tires_1")->GetComponent<tw::BoxCollider>(), nullptr);

    finder->RemoveCollider();
    for (auto& h : finder->listOfobjects) EXPECT_EQ(h->GetComponent<tw::Collider>(), nullptr) << h->name;

    finder->parentObj = newParent->handle();
    // Moving a child shortens the list being searched. A plain forward walk by index would take
    // Cone_1 and then step over Cone_2, which has slid into its place.
    finder->FindAndSetChild();  // four names hold "Cone": all four move, none skipped
    EXPECT_EQ(newParent->children().size(), 4u);
    EXPECT_EQ(holder->children().size(), 1u);
}

TEST(ObjectRaplacer, ReplacesWhatMatchesInOrderKeepsWorldPoseAndNeverTouchesAPlaceholderTwice) {
    tw::Scene scene("Edit");
    tw::GameObject* rotated = scene.CreateObject("Rotated");
    // This turn makes local and world angles differ: Tires_0 has a local yaw of 0 but a world yaw
    // of 30. Copying local values to the new piece would therefore fail the heading check.
    rotated->transform.localRotation = tw::Transform::YawRotation(30.0f);
    tw::GameObject* holder = scene.CreateObject("Placeholders", rotated);
    for (int i = 0; i < 3; ++i) {
        tw::GameObject* p = scene.CreateObject("Tires_" + std::to_string(i), holder);
        p->transform.localPosition = {float(i) * 5.0f, 0.0f, 2.0f};
        p->transform.localRotation = tw::Transform::YawRotation(10.0f * float(i));
    }
    tw::GameObject* pieces = scene.CreateObject("Pieces");
    tw::GameObject* cone = scene.CreateObject("Cone", pieces);
    tw::GameObject* red = scene.CreateObject("Tires_Red", pieces);
    tw::GameObject* blue = scene.CreateObject("Tires_Blue", pieces);
    // The pose is read now because the replacement destroys this placeholder, and it could not be
    // asked afterwards.
    const glm::vec3 where = holder->children()[0]->transform.position();
    const float heading = holder->children()[0]->transform.yawDegrees();

    auto* replacer = holder->AddComponent<ObjectRaplacer>();
    replacer->targetParent = holder->handle();
    // Cone comes first and matches no placeholder. It must be passed over without using one up, so
    // that Tires_Red still gets the place of Tires_0.
    for (auto* o : {cone, red, blue}) replacer->Replacements.push_back(o->handle());
    replacer->FindChildObjects();
    ASSERT_EQ(replacer->targetCount, 3);
    replacer->ReplaceObjects();
    // Three placeholders meet two matching pieces: Tires_Red and Tires_Blue take the places of
    // Tires_0 and Tires_1, and Tires_2 stays because nothing is left to replace it.
    EXPECT_EQ(replacer->ReplacedCount(), 2);
    ASSERT_EQ(holder->children().size(), 3u);  // two pieces in, two placeholders out, one left
    EXPECT_NE(scene.Find("Tires_2"), nullptr);
    EXPECT_EQ(scene.Find("Tires_0"), nullptr);
    EXPECT_EQ(red->parent(), holder);
    EXPECT_NEAR(glm::length(red->transform.position() - where), 0.0f, 1e-4f);
    EXPECT_NEAR(red->transform.yawDegrees(), heading, 1e-3f) << "world rotation, not the local angles";
    EXPECT_EQ(cone->parent(), pieces);

    replacer->ReplaceObjects();  // the list still names the destroyed ones: they are skipped
    EXPECT_EQ(replacer->ReplacedCount(), 0);
    EXPECT_EQ(holder->children().size(), 3u);
}

TEST(CarRankingPoints, DrawsEachBoxedPointInItsFrameAndSkipsPointsWithoutABox) {
    tw::Scene scene("Edit");
    auto* drawer = scene.CreateObject("Drawer")->AddComponent<CarRankingPoints>();
    tw::GameObject* boxed = scene.CreateObject("Boxed");
    boxed->transform.localPosition = {10.0f, 0.0f, 10.0f};
    boxed->transform.localRotation = tw::Transform::YawRotation(90.0f);
    boxed->AddComponent<tw::BoxCollider>()->size = {8.0f, 1.0f, 2.0f};  // turned: 2 wide in x, 8 in z
    tw::GameObject* bare = scene.CreateObject("Bare");
    bare->transform.localPosition = {3.0f, 0.0f, 3.0f};
    // The last handle refers to no object, so Draw must get past that entry as well as the one
    // without a box; only Boxed counts towards the returned 1.
    drawer->RankingPoints = {boxed->handle(), bare->handle(), tw::Handle<tw::GameObject>()};

    tw::Image image(20, 20, {0, 0, 0, 255});
    // World (0, 0) is the picture's lower left corner, one unit is one pixel, and z runs upwards,
    // so z 13 falls on row 20 - 13 = 7. The turned box spans x 9 to 11 and z 6 to 14.
    const TopDownView view{{0.0f, 0.0f}, 1.0f, 20};
    EXPECT_EQ(drawer->Draw(image, view), 1);
    const glm::u8vec4 inside = image.At(10, 7);  // z 13, within the turned box's long side
    EXPECT_EQ(inside, glm::u8vec4(0, 77, 38, 255));
    EXPECT_EQ(image.At(13, 10), glm::u8vec4(0, 0, 0, 255)) << "x 13 lies outside its short side";
    EXPECT_EQ(image.At(3, 17), glm::u8vec4(0, 0, 0, 255)) << "the point without a box draws nothing";
}

TEST(TrackTools, RenamingTwiceEqualsOnceAndTheGameRacesTheEditedTrack) {
    const fs::path dir = CopyContent();
    const fs::path track = dir / "content/tracks/INDIA.json";
    const std::string before = ReadAll(track);
    std::string report;
    ASSERT_EQ(RunTool({"rename-checkpoints", "--track", track.string()}, report), 0) << report;
    const std::string once = ReadAll(track);
    ASSERT_EQ(RunTool({"rename-checkpoints", "--track", track.string()}, report), 0) << report;
    EXPECT_EQ(ReadAll(track), once);
    // Without this check, a tool that left the file untouched would pass the comparison above.
    EXPECT_NE(once, before);

    auto edited = nlohmann::json::parse(once);
    auto original = nlohmann::json::parse(before);
    for (size_t i = 0; i < edited["checkpoints"].size(); ++i) {
        EXPECT_EQ(edited["checkpoints"][i]["name"], "CheckPoint" + std::to_string(i));
        // Once checked, the name is dropped so that the rest of the document can be compared
        // whole. This works because the original checkpoints carry no name field.
        edited["checkpoints"][i].erase("name");
    }
    EXPECT_EQ(edited, original) << "nothing but the names changes";

    const fs::path reportFile = dir / "report.json";
    // The data directory and the report lie inside the copy, so the game starts without earlier
    // preferences and the final remove_all clears its output too.
    ProcessRun race =
        RunGameBinary("--headless --fast --autoplay --level 1 --log-level error --content-dir " +
                      (dir / "content").string() + " --data-dir " + (dir / "data").string() + " --report " +
                      reportFile.string());
    ASSERT_EQ(race.status, 0) << race.out;
    const auto result = nlohmann::json::parse(ReadAll(reportFile));
    EXPECT_EQ(result["result"], "win");
    EXPECT_EQ(result["karts"][0]["checkpoint"], edited["checkpoints"].size());
    fs::remove_all(dir);
}

TEST(TrackTools, CollidersComeOffAndBackAndTheRaceBuildsWhatTheFileSays) {
    const fs::path dir = CopyContent();
    const fs::path track = dir / "content/tracks/INDIA.json";
    const std::string before = ReadAll(track);
    std::string report;
    ASSERT_EQ(RunTool({"colliders", "--remove", "--track", track.string()}, report), 0) << report;
    const auto removed = nlohmann::json::parse(ReadAll(track));
    for (const auto& b : removed["barriers"]) EXPECT_EQ(b["collider"], false);
    ContentLoader::LoadTrack((dir / "content").string(), CountryNames::INDIA);  // the game accepts it
    ASSERT_EQ(RunTool({"colliders", "--add", "--track", track.string()}, report), 0) << report;
    // The comparison is byte for byte, so the track file in the source tree has to stay in the
    // layout that the tool writes; reformatting it by hand would fail here.
    EXPECT_EQ(ReadAll(track), before);
    fs::remove_all(dir);
}

TEST(TrackTools, ReplacementPiecesTakeThePlaceholdersPlaces) {
    const fs::path dir = CopyContent();
    const fs::path track = dir / "content/tracks/INDIA.json";
    const auto original = nlohmann::json::parse(ReadAll(track));
    const fs::path pieces = dir / "pieces.json";
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before the tool reads it.
    std::ofstream(pieces)
        << R"([{"name": "Tires_Red", "size": [1.5, 3.25]}, {"name": "Cone", "size": [0.5, 0.5]}])";
    std::string report;
    ASSERT_EQ(RunTool({"replace", "--track", track.string(), "--pieces", pieces.string()}, report), 0)
        << report;
    const auto edited = nlohmann::json::parse(ReadAll(track));
    // One placeholder leaves and one piece is appended, so the count holds and the new piece is
    // last. Its size comes from the pieces file, its position and heading from the first barrier
    // of the original.
    ASSERT_EQ(edited["barriers"].size(), original["barriers"].size());
    const auto& placed = edited["barriers"].back();
    EXPECT_EQ(placed["name"], "Tires_Red");
    EXPECT_EQ(placed["size"], nlohmann::json::parse("[1.5, 3.25]"));
    EXPECT_EQ(placed["position"], original["barriers"][0]["position"]);
    EXPECT_EQ(placed["heading"], original["barriers"][0]["heading"]);
    fs::remove_all(dir);
}

TEST(TrackTools, BadUsageAndBadFilesAreRefusedAndLeaveTheFileAlone) {
    const fs::path dir = CopyContent();
    const fs::path track = dir / "content/tracks/INDIA.json";
    const fs::path garbage = dir / "garbage.json";
    // The text breaks off inside an array, so it cannot be parsed as JSON.
    std::ofstream(garbage) << "{\"checkpoints\": [1, 2";
    const fs::path pieces = dir / "pieces.json";
    // This one is well-formed JSON, but a piece with a width of 0 must still be refused.
    std::ofstream(pieces) << R"([{"name": "Tires_X", "size": [0, 3]}])";
    const std::string before = ReadAll(track);
    // The rows fail either in their arguments or in the files they name, and both must end in 2.
    // Among the argument errors, colliders needs exactly one of --add and --remove, and in the
    // fifth row --track is followed by another option where its path belongs.
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"sharpen", "--track", track.string()},
        {"colliders", "--track", track.string()},
        {"colliders", "--add", "--remove", "--track", track.string()},
        {"rename-checkpoints", "--track", "--out", "x.json"},
        {"ranking-points", "--track", track.string(), "--png", "x.png", "--size", "5"},
        {"replace", "--track", track.string()},
        {"replace", "--track", track.string(), "--pieces", pieces.string()},
        {"rename-checkpoints", "--track", garbage.string()},
        {"rename-checkpoints", "--track", (dir / "missing.json").string()},
        {"rename-checkpoints", "--track", track.string(), "--stem", ""},
    };
    for (const auto& args : cases) {
        // A fresh string for each row keeps the message of an earlier failure from satisfying the
        // check that this one explains itself.
        std::string report;
        EXPECT_EQ(RunTool(args, report), 2) << (args.empty() ? "(none)" : args[0]) << ": " << report;
        EXPECT_FALSE(report.empty());
    }
    // One comparison after all the rows is enough, since none of them may have written to the
    // track.
    EXPECT_EQ(ReadAll(track), before);
    fs::remove_all(dir);
}

TEST(TrackTools, RankingPointsPictureShowsTheTrackAndItsBoxes) {
    const fs::path dir = CopyContent();
    const fs::path png = dir / "points.png";
    std::string report;
    ASSERT_EQ(RunTool({"ranking-points", "--track", (dir / "content/tracks/UAE.json").string(), "--png",
                       png.string(), "--size", "256"},
                      report),
              0)
        << report;
    // The drawn pixels are checked in the CarRankingPoints test; here it is enough that the tool
    // reports its drawing and leaves a file of more than 100 bytes.
    EXPECT_NE(report.find("drew "), std::string::npos);
    EXPECT_GT(fs::file_size(png), 100u);
    fs::remove_all(dir);
}
