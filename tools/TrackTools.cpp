/*
 * Command-line front of the track tools: ParseTrackToolArgs turns words into options and
 * RunTrackTool carries out one operation. The ranking-points operation draws the loaded file to a
 * PNG and ends there. The other three attach a tool component to an object of the edit scene, set
 * its fields and call its methods by name. They then share one ending: CheckWithGame loads the
 * edited text as the game would, and only if that passes is the file written. RunTrackTool does
 * not repeat the parser's checks, so options should have passed it first.
 */
#include "tools/TrackTools.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include <unistd.h>

#include <nlohmann/json.hpp>

#include "engine/GameObject.h"
#include "engine/gfx/Screenshot.h"
#include "race/ContentLoader.h"
#include "race/LevelData.h"
#include "tools/CarRankingPoints.h"
#include "tools/ColliderFinder.h"
#include "tools/NameEditor.h"
#include "tools/ObjectRaplacer.h"
#include "tools/TrackEditDocument.h"

namespace {

// Takes the word after args[i] as the option's value and moves i onto it, so the caller's loop
// steps past it: with --track at 1, i ends at 2 and the loop goes on at 3. A word beginning with
// two dashes counts as the next option and is refused as a value, while a single dash can start
// one.
bool ReadValue(const std::vector<std::string>& args, size_t& i, std::string& value, std::string& error) {
    if (i + 1 >= args.size() || args[i + 1].rfind("--", 0) == 0) {
        error = args[i] + " expects a value";
        return false;
    }
    value = args[++i];
    return true;
}

// Everything a top-down picture of the track should show around its ranking points.
void DrawTrackBackground(tw::Image& image, const TopDownView& view, const nlohmann::ordered_json& doc) {
    // Layers are painted from the bottom up: ground, road, walls, then stacks. FillConvex blends
    // over what is already there, so the order decides what stays visible.
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) image.Set(x, y, {46, 52, 44, 255});
    const float width = doc.contains("width") && doc["width"].is_number() ? doc["width"].get<float>() : 10.0f;
    auto points = [](const nlohmann::ordered_json& list) {
        std::vector<glm::vec2> out;
        if (!list.is_array()) return out;
        for (const auto& p : list)
            if (p.is_array() && p.size() == 2 && p[0].is_number() && p[1].is_number())
                out.push_back({p[0].get<float>(), p[1].get<float>()});
        return out;
    };
    // Draws a closed line as one quad per segment; the modulo joins the last point to the first. n
    // is the sideways offset to the edge, so a road width of 10 gives 5 m on each side, and e
    // lengthens each end by half of that, 2.5 m.
    auto band = [&](const std::vector<glm::vec2>& line, float halfWidth, glm::vec4 color) {
        for (size_t i = 0; i < line.size(); ++i) {
            const glm::vec2 a = line[i], b = line[(i + 1) % line.size()];
            const glm::vec2 d = b - a;
            // Repeated points, or a list of one point, give a zero-length segment, for which
            // normalize would divide by zero.
            if (glm::length(d) < 1e-4f) continue;
            const glm::vec2 n = glm::normalize(glm::vec2(-d.y, d.x)) * halfWidth;
            // Overlap the next segment a little so bends leave no gaps.
            const glm::vec2 e = glm::normalize(d) * halfWidth * 0.5f;
            FillConvex(image,
                       {view.ToPixel(a - e + n), view.ToPixel(b + e + n), view.ToPixel(b + e - n),
                        view.ToPixel(a - e - n)},
                       color);
        }
    };
    if (doc.contains("centerLine"))
        band(points(doc["centerLine"]), width * 0.5f, {0.32f, 0.32f, 0.34f, 1.0f});
    if (doc.contains("walls") && doc["walls"].is_array())
        for (const auto& wall : doc["walls"])
            if (wall.is_object() && wall.contains("points"))
                band(points(wall["points"]), 0.6f, {0.85f, 0.85f, 0.85f, 1.0f});
    // Tyre stacks in orange; one that karts pass through (no collider) only faintly.
    if (doc.contains("barriers") && doc["barriers"].is_array()) {
        for (const auto& b : doc["barriers"]) {
            if (!b.is_object() || !b.contains("position") || !b.contains("size") || !b.contains("heading"))
                continue;
            const auto& p = b["position"];
            const auto& s = b["size"];
            if (!p.is_array() || p.size() != 2 || !s.is_array() || s.size() != 2 || !b["heading"].is_number())
                continue;
            const glm::vec2 centre(p[0].get<float>(), p[1].get<float>());
            const float h = glm::radians(b["heading"].get<float>());
            // Heading 0 faces +z with right along +x; heading 90 faces +x with right along -z. The
            // first size value spans the right axis and the second the forward axis, matching a
            // piece's local x and z.
            const glm::vec2 forward(std::sin(h), std::cos(h)), right(forward.y, -forward.x);
            const glm::vec2 half(s[0].get<float>() * 0.5f, s[1].get<float>() * 0.5f);
            std::vector<glm::vec2> corners;
            // The signs go round the rectangle in order; swapping two neighbours would make the
            // outline cross itself and no longer be convex.
            for (glm::vec2 k : {glm::vec2(-1, -1), glm::vec2(1, -1), glm::vec2(1, 1), glm::vec2(-1, 1)})
                corners.push_back(view.ToPixel(centre + right * (k.x * half.x) + forward * (k.y * half.y)));
            const bool solid = !b.contains("collider") || b["collider"] != false;
            FillConvex(image, corners, {0.95f, 0.5f, 0.1f, solid ? 1.0f : 0.35f});
        }
    }
}

// Finds the ground area to show and the scale that fits its longer side to longSide pixels; the
// picture size comes back in w and h. Bounds of 200 by 100 m grow to 220 by 120 with the margin,
// so 1100 pixels give a scale of 5 and a picture of 1100 by 600. The checkpoints list must exist,
// which TrackEditDocument's constructor ensures.
TopDownView FitView(const nlohmann::ordered_json& doc, int longSide, int& w, int& h) {
    // The bounds start inverted so that the first point replaces both. If no point is found they
    // stay inverted, and the test further down puts both at the origin, giving a 20 m square after
    // the margin.
    glm::vec2 lo(1e9f), hi(-1e9f);
    auto take = [&](const nlohmann::ordered_json& p) {
        if (p.is_array() && p.size() == 2 && p[0].is_number() && p[1].is_number()) {
            const glm::vec2 v(p[0].get<float>(), p[1].get<float>());
            lo = glm::min(lo, v);
            hi = glm::max(hi, v);
        }
    };
    for (const char* key : {"centerLine", "route"})
        if (doc.contains(key) && doc[key].is_array())
            for (const auto& p : doc[key]) take(p);
    if (doc.contains("walls") && doc["walls"].is_array())
        for (const auto& wall : doc["walls"])
            if (wall.is_object() && wall.contains("points") && wall["points"].is_array())
                for (const auto& p : wall["points"]) take(p);
    for (const auto& c : doc["checkpoints"])
        if (c.is_object() && c.contains("position")) take(c["position"]);
    if (lo.x > hi.x) lo = hi = glm::vec2(0.0f);
    lo -= glm::vec2(10.0f);
    hi += glm::vec2(10.0f);
    const glm::vec2 extent = hi - lo;
    const float scale = static_cast<float>(longSide) / std::max(extent.x, extent.y);
    w = std::max(1, static_cast<int>(std::ceil(extent.x * scale)));
    h = std::max(1, static_cast<int>(std::ceil(extent.y * scale)));
    return TopDownView{lo, scale, h};
}

// Puts the edited text where the game's content check can read it and runs that check, so no
// edit is saved that the game would refuse.
bool CheckWithGame(const TrackEditDocument& doc, std::string& error) {
    // A missing country becomes a null value, which fails the is_string test and ends in the same
    // error as an unknown name.
    const auto& country =
        doc.document().contains("country") ? doc.document()["country"] : nlohmann::ordered_json();
    const auto which = country.is_string() ? CountryFromName(country.get<std::string>()) : std::nullopt;
    if (!which) {
        error = "country: expected the name of a track country";
        return false;
    }
    std::error_code ec;
    // The process id keeps runs at the same time in separate folders. The tracks folder is made
    // here because Save creates no directories.
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path(ec) / ("tarnwheel-tools-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir / "tracks", ec);
    bool ok = false;
    std::string saveError;
    if (doc.Save((dir / ContentLoader::TrackFile(*which)).string(), saveError)) {
        try {
            ContentLoader::LoadTrack(dir.string(), *which);
            ok = true;
        } catch (const ContentError& e) {
            error = std::string("the edited track would not load: ") +
                    (e.field.empty() ? "" : e.field + ": ") +
                    std::string(e.what()).substr(std::string(e.what()).rfind(": ") + 2);
        }
    } else {
        error = saveError;
    }
    // A ContentError is caught above, so the folder is also removed when the track is refused.
    std::filesystem::remove_all(dir, ec);
    return ok;
}

}  // namespace

std::string TrackToolUsage() {
    return "usage: tarnwheel-tools OPERATION --track FILE [options]\n"
           "  colliders --add|--remove [--tag TAG] [--name FRAGMENT] [--out FILE]\n"
           "      give box colliders to (or take them from) the objects tagged TAG (default Untagged)\n"
           "      whose names hold FRAGMENT (default Tires)\n"
           "  rename-checkpoints [--stem STEM] [--out FILE]\n"
           "      name the checkpoints STEM0, STEM1, ... in driving order (default stem CheckPoint)\n"
           "  replace --pieces FILE [--name FRAGMENT] [--out FILE]\n"
           "      swap the tyre stacks for the finished pieces listed in FILE ([{\"name\", \"size\"}, ...])\n"
           "  ranking-points --png FILE [--size PIXELS]\n"
           "      draw the track from above with its ranking points as green boxes\n";
}

// error must be empty on entry, because the last line reports success by testing it. Parsing stops
// at the first bad word, and a repeated option keeps its last value. An option that the chosen
// operation does not use is still accepted.
bool ParseTrackToolArgs(const std::vector<std::string>& args, TrackToolOptions& o, std::string& error) {
    if (args.empty()) {
        error = "no operation given";
        return false;
    }
    o.operation = args[0];
    static const std::vector<std::string> operations = {"colliders", "rename-checkpoints", "replace",
                                                        "ranking-points"};
    if (std::find(operations.begin(), operations.end(), o.operation) == operations.end()) {
        error = "unknown operation \"" + o.operation + "\"";
        return false;
    }
    for (size_t i = 1; i < args.size(); ++i) {
        const std::string& a = args[i];
        std::string sizeText;
        bool ok = true;
        if (a == "--track")
            ok = ReadValue(args, i, o.track, error);
        else if (a == "--out")
            ok = ReadValue(args, i, o.out, error);
        else if (a == "--tag")
            ok = ReadValue(args, i, o.tag, error);
        else if (a == "--name")
            ok = ReadValue(args, i, o.name, error);
        else if (a == "--stem")
            ok = ReadValue(args, i, o.stem, error);
        else if (a == "--pieces")
            ok = ReadValue(args, i, o.pieces, error);
        else if (a == "--png")
            ok = ReadValue(args, i, o.png, error);
        else if (a == "--add")
            o.addColliders = true;
        else if (a == "--remove")
            o.removeColliders = true;
        else if (a == "--size") {
            ok = ReadValue(args, i, sizeText, error);
            if (ok) {
                // from_chars stops at the first character it cannot use, so the end test is what
                // refuses 512px, which would otherwise read as 512. An empty value fails through
                // ec.
                const auto [end, ec] =
                    std::from_chars(sizeText.data(), sizeText.data() + sizeText.size(), o.size);
                if (ec != std::errc() || end != sizeText.data() + sizeText.size() || o.size < 16 ||
                    o.size > 8192) {
                    error = "--size expects a whole number of pixels from 16 to 8192";
                    ok = false;
                }
            }
        } else {
            error = "unknown option \"" + a + "\"";
            ok = false;
        }
        if (!ok) return false;
    }
    // At most one message is set, for the first rule that fails. Comparing the two collider flags
    // refuses a command that gives both as well as one that gives neither.
    if (o.track.empty())
        error = "--track FILE is required";
    else if (o.operation == "colliders" && o.addColliders == o.removeColliders)
        error = "colliders needs one of --add or --remove";
    else if (o.operation == "replace" && o.pieces.empty())
        error = "replace needs --pieces FILE";
    else if (o.operation == "ranking-points" && o.png.empty())
        error = "ranking-points needs --png FILE";
    else if (o.name.empty())
        error = "--name expects a non-empty fragment";
    else if (o.stem.empty())
        error = "--stem expects a non-empty stem";
    return error.empty();
}

// Returns 0 when done, 2 when the track or pieces file is refused or the edit fails the game's
// check, and 1 when the output cannot be written; on failure, report holds the reason.
int RunTrackTool(const TrackToolOptions& o, std::string& report) {
    std::unique_ptr<TrackEditDocument> doc;
    try {
        doc = std::make_unique<TrackEditDocument>(o.track);
    } catch (const std::exception& e) {
        report = e.what();
        return 2;
    }
    tw::Scene& scene = doc->scene();

    if (o.operation == "ranking-points") {
        // This object exists only for the drawing: the branch returns before any save, and Edited
        // does not look at it.
        tw::GameObject* holder = scene.CreateObject("RankingPoints");
        auto* drawer = holder->AddComponent<CarRankingPoints>();
        for (tw::GameObject* cp : doc->checkpoints()->children())
            drawer->RankingPoints.push_back(cp->handle());
        int w = 0, h = 0;
        const TopDownView view = FitView(doc->document(), o.size, w, h);
        tw::Image image(w, h);
        DrawTrackBackground(image, view, doc->document());
        const int drawn = drawer->Draw(image, view);
        if (!tw::Screenshot::SavePng(image, o.png)) {
            report = o.png + ": cannot be written";
            return 1;
        }
        report = "drew " + std::to_string(drawn) + " ranking points to " + o.png;
        return 0;
    }

    if (o.operation == "colliders") {
        auto* finder = doc->barriers()->AddComponent<ColliderFinder>();
        finder->objTag = o.tag;
        finder->findItemName = o.name;
        // The component's list starts empty, so the search has to run before colliders are added
        // or removed.
        finder->CallMethod("FindObjectsWithTag");
        finder->CallMethod(o.addColliders ? "AddBoxCollider" : "RemoveCollider");
        report = std::string(o.addColliders ? "gave box colliders to " : "took colliders from ") +
                 std::to_string(finder->listOfobjects.size()) + " objects";
    } else if (o.operation == "rename-checkpoints") {
        auto* editor = doc->checkpoints()->AddComponent<NameEditor>();
        editor->objectsBasicName = o.stem;
        editor->CallMethod("GetCheckPoints");
        editor->CallMethod("RenamePoints");
        // With 12 checkpoints and the stem CheckPoint this reads CheckPoint0..CheckPoint11. The
        // empty case is picked out because size() - 1 on an unsigned zero wraps to a huge number.
        report = "named " + std::to_string(editor->childObjects.size()) + " checkpoints " + o.stem + "0.." +
                 o.stem + std::to_string(editor->childObjects.empty() ? 0 : editor->childObjects.size() - 1);
    } else if (o.operation == "replace") {
        try {
            std::error_code ec;
            const auto bytes = std::filesystem::file_size(o.pieces, ec);
            if (ec) throw std::runtime_error(o.pieces + ": cannot be read (" + ec.message() + ")");
            if (bytes > (8u << 20)) throw std::runtime_error(o.pieces + ": larger than 8 MB");
            std::ifstream in(o.pieces, std::ios::binary);
            nlohmann::json pieces;
            try {
                pieces = nlohmann::json::parse(in);
            } catch (const nlohmann::json::exception& e) {
                throw std::runtime_error(o.pieces + ": not valid JSON: " + e.what());
            }
            doc->AddPieces(pieces);
        } catch (const std::exception& e) {
            report = e.what();
            return 2;
        }
        auto* replacer = doc->barriers()->AddComponent<ObjectRaplacer>();
        replacer->findItemName = o.name;
        // Placed pieces must end up under barriers(), the parent Edited reads; those left under
        // replacements() are not written.
        replacer->targetParent = doc->barriers()->handle();
        for (tw::GameObject* piece : doc->replacements()->children())
            replacer->Replacements.push_back(piece->handle());
        replacer->CallMethod("FindChildObjects");
        replacer->CallMethod("ReplaceObjects");
        report = "replaced " + std::to_string(replacer->ReplacedCount()) + " of " +
                 std::to_string(replacer->targetCount) + " placeholders";
    }

    std::string error;
    if (!CheckWithGame(*doc, error)) {
        report = error;
        return 2;
    }
    // Without --out the track file itself is overwritten, so the check has to come before this
    // point.
    const std::string out = o.out.empty() ? o.track : o.out;
    if (!doc->Save(out, error)) {
        report = error;
        return 1;
    }
    report += "; wrote " + out;
    return 0;
}
