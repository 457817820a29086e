/*
 * Loads a track file into a scene, lets tools edit the objects there, and turns the result back
 * into JSON text. The constructor keeps the parsed file in doc_ and makes one object per
 * checkpoint and barrier, each with a TrackPiece holding its original record. Edited starts from a
 * copy of doc_ and rebuilds just those two lists from the scene, changing positions and headings
 * only where they moved. Serialise lays that out as text and Save puts it on disk. doc_ is not
 * changed after loading, so document() shows the file as read, without edits.
 */
#include "tools/TrackEditDocument.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "engine/GameObject.h"
#include "engine/physics/Collider.h"
#include "race/TrackData.h"
#include "tools/TrackPiece.h"

namespace {

constexpr float kCheckpointDepth = 2.0f;  // as the race builds them
constexpr uintmax_t kMaxFileBytes = 8u << 20;

[[noreturn]] void Fail(const std::string& path, const std::string& what) {
    throw std::runtime_error(path + ": " + what);
}

// Reads an [x, z] pair into a vec2 whose y holds the ground z. The finite check comes after the
// conversion because a number such as 1e300 is valid JSON but overflows a float.
glm::vec2 ReadPoint(const nlohmann::ordered_json& v, const std::string& path, const std::string& field) {
    if (!v.is_array() || v.size() != 2 || !v[0].is_number() || !v[1].is_number())
        Fail(path, field + ": expected [x, z]");
    const glm::vec2 p(v[0].get<float>(), v[1].get<float>());
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) Fail(path, field + ": expected finite numbers");
    return p;
}

float ReadNumber(const nlohmann::ordered_json& record, const char* key, const std::string& path,
                 const std::string& field) {
    if (!record.contains(key) || !record[key].is_number())
        Fail(path, field + "." + key + ": expected a number");
    const float v = record[key].get<float>();
    if (!std::isfinite(v)) Fail(path, field + "." + key + ": expected a finite number");
    return v;
}

// Keeps two decimals, which is a centimetre for positions: 12.3456 becomes 12.35.
double Rounded(double v) {
    return std::round(v * 100.0) / 100.0;
}

// The file's own layout: one top-level key a line, one list item a line, each item on one line.
void WriteCompact(std::ostringstream& out, const nlohmann::ordered_json& v) {
    if (v.is_object()) {
        out << '{';
        bool first = true;
        for (auto it = v.begin(); it != v.end(); ++it) {
            if (!first) out << ", ";
            first = false;
            out << nlohmann::json(it.key()).dump() << ": ";
            WriteCompact(out, it.value());
        }
        out << '}';
    } else if (v.is_array()) {
        out << '[';
        for (size_t i = 0; i < v.size(); ++i) {
            if (i) out << ", ";
            WriteCompact(out, v[i]);
        }
        out << ']';
    } else {
        // Names can come from outside the parsed file, and dump throws on invalid UTF-8 by
        // default; the replace handler writes a substitute character instead.
        out << v.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    }
}

}  // namespace

TrackEditDocument::TrackEditDocument(const std::string& path) : path_(path) {
    std::error_code ec;
    // The error_code form reports a missing file through ec instead of throwing, and the size is
    // checked before anything is parsed into memory.
    const uintmax_t bytes = std::filesystem::file_size(path, ec);
    if (ec) Fail(path, "cannot be read (" + ec.message() + ")");
    if (bytes > kMaxFileBytes) Fail(path, "larger than 8 MB, not a track file");
    std::ifstream in(path, std::ios::binary);
    if (!in) Fail(path, "cannot be opened");
    try {
        doc_ = nlohmann::ordered_json::parse(in);
    } catch (const nlohmann::json::exception& e) {
        Fail(path, std::string("not valid JSON: ") + e.what());
    }
    if (!doc_.is_object()) Fail(path, "expected an object");
    if (!doc_.contains("checkpoints") || !doc_["checkpoints"].is_array())
        Fail(path, "checkpoints: expected a list");
    if (!doc_.contains("barriers") || !doc_["barriers"].is_array()) Fail(path, "barriers: expected a list");

    scene_ = std::make_unique<tw::Scene>("TrackEdit");
    tw::GameObject* root = scene_->CreateObject("Track");
    checkpoints_ = scene_->CreateObject("CheckPoints", root);
    barriers_ = scene_->CreateObject("Barriers", root);
    // Kept outside the Track root and not read by Edited, so pieces that are never placed do not
    // reach the file.
    replacements_ = scene_->CreateObject("Replacements");

    const auto& cps = doc_["checkpoints"];
    for (size_t i = 0; i < cps.size(); ++i) {
        const std::string field = "checkpoints[" + std::to_string(i) + "]";
        const auto& c = cps[i];
        if (!c.is_object() || !c.contains("position")) Fail(path, field + ": expected a checkpoint record");
        // The default name counts from 1, so the first unnamed checkpoint is CheckPoint1. It is
        // also stored as loadedName, which lets Edited tell a rename from a default.
        std::string name = "CheckPoint" + std::to_string(i + 1);
        if (c.contains("name")) {
            if (!c["name"].is_string()) Fail(path, field + ".name: expected text");
            name = c["name"].get<std::string>();
        }
        tw::GameObject* o = scene_->CreateObject(name, checkpoints_);
        o->transform.localPosition = ToWorld(ReadPoint(c["position"], path, field + ".position"));
        o->transform.localRotation = tw::Transform::YawRotation(ReadNumber(c, "heading", path, field));
        auto* volume = o->AddComponent<tw::BoxCollider>();
        volume->isTrigger = true;
        volume->size = glm::vec3(ReadNumber(c, "width", path, field), 2.0f, kCheckpointDepth);
        auto* piece = o->AddComponent<TrackPiece>();
        piece->entry = c;
        piece->loadedName = name;
    }

    const auto& bs = doc_["barriers"];
    for (size_t i = 0; i < bs.size(); ++i) {
        const std::string field = "barriers[" + std::to_string(i) + "]";
        const auto& b = bs[i];
        if (!b.is_object() || !b.contains("name") || !b["name"].is_string())
            Fail(path, field + ": expected a record with a name");
        tw::GameObject* o = scene_->CreateObject(b["name"].get<std::string>(), barriers_);
        o->transform.localPosition = ToWorld(ReadPoint(b["position"], path, field + ".position"));
        o->transform.localRotation = tw::Transform::YawRotation(ReadNumber(b, "heading", path, field));
        auto* piece = o->AddComponent<TrackPiece>();
        piece->size = ReadPoint(b["size"], path, field + ".size");
        piece->entry = b;
        piece->loadedName = o->name;
        // Solid is the default: a missing collider key, or any value but false, gives the stack a
        // box. Edited later writes the key from whether a box is still there.
        if (!b.contains("collider") || b["collider"] != false) {
            auto* box = o->AddComponent<tw::BoxCollider>();
            box->size = glm::vec3(piece->size.x, 1.0f, piece->size.y);
        }
    }
}

void TrackEditDocument::AddPieces(const nlohmann::json& pieces) {
    if (!pieces.is_array())
        throw std::runtime_error("pieces: expected a list of {\"name\", \"size\"} records");
    for (size_t i = 0; i < pieces.size(); ++i) {
        const std::string field = "pieces[" + std::to_string(i) + "]";
        const auto& p = pieces[i];
        if (!p.is_object() || !p.contains("name") || !p["name"].is_string() ||
            p["name"].get<std::string>().empty())
            throw std::runtime_error(field + ".name: expected text");
        if (!p.contains("size")) throw std::runtime_error(field + ".size: expected [x, z]");
        const glm::vec2 size = ReadPoint(p["size"], "pieces", field + ".size");
        if (!(size.x > 0 && size.y > 0 && size.x <= 100 && size.y <= 100))
            throw std::runtime_error(field + ".size: expected sizes above 0 and up to 100 m");
        tw::GameObject* o = scene_->CreateObject(p["name"].get<std::string>(), replacements_);
        auto* piece = o->AddComponent<TrackPiece>();
        piece->size = size;
        // This record has no position or heading, so Edited adds both once the piece is under
        // barriers_.
        piece->entry = nlohmann::ordered_json{{"name", o->name}, {"size", p["size"]}};
        piece->loadedName = o->name;
        auto* box = o->AddComponent<tw::BoxCollider>();
        box->size = glm::vec3(size.x, 1.0f, size.y);
    }
}

nlohmann::ordered_json TrackEditDocument::Edited() const {
    nlohmann::ordered_json doc = doc_;
    auto placed = [](const tw::GameObject& o, nlohmann::ordered_json entry) {
        const glm::vec3 p = o.transform.position();
        const glm::vec2 ground(p.x, p.z);
        // A record without a usable position yields NaN, and a less-than test with NaN is false,
        // so the negated test below writes the position. Otherwise a shift under 1 mm leaves the
        // file's own digits alone, so float rounding does not show up as an edit.
        const glm::vec2 was =
            entry.contains("position") && entry["position"].is_array() && entry["position"].size() == 2
                ? glm::vec2(entry["position"][0].get<float>(), entry["position"][1].get<float>())
                : glm::vec2(NAN);
        if (!(glm::length(ground - was) < 1e-3f)) entry["position"] = {Rounded(ground.x), Rounded(ground.y)};
        // The inner fmod keeps the sign, so 360 is added and the second fmod brings the sum back
        // into range: -90 gives 270, and 90 gives 450, then 90 again.
        const double heading = Rounded(std::fmod(std::fmod(o.transform.yawDegrees(), 360.0) + 360.0, 360.0));
        const double wasHeading =
            entry.contains("heading") && entry["heading"].is_number() ? entry["heading"].get<double>() : NAN;
        // remainder measures the difference around the circle: a file heading of -90 against a
        // computed 270 differs by 360, which counts as 0, so the file keeps -90. A missing heading
        // is NaN and gets written.
        if (!(std::abs(std::remainder(heading - wasHeading, 360.0)) < 0.01)) entry["heading"] = heading;
        return entry;
    };

    nlohmann::ordered_json cps = nlohmann::ordered_json::array();
    for (const tw::GameObject* o : checkpoints_->children()) {
        if (o->IsDestroyed()) continue;
        const TrackPiece* piece = o->GetComponent<TrackPiece>();
        nlohmann::ordered_json entry = placed(*o, piece ? piece->entry : nlohmann::ordered_json::object());
        // An unnamed record stays unnamed unless its object was renamed: the default CheckPoint1
        // is not written, while a rename to CheckPoint0 is.
        if (entry.contains("name") || !piece || o->name != piece->loadedName) entry["name"] = o->name;
        cps.push_back(std::move(entry));
    }
    doc["checkpoints"] = std::move(cps);

    nlohmann::ordered_json bars = nlohmann::ordered_json::array();
    for (const tw::GameObject* o : barriers_->children()) {
        if (o->IsDestroyed()) continue;
        const TrackPiece* piece = o->GetComponent<TrackPiece>();
        nlohmann::ordered_json entry = piece ? piece->entry : nlohmann::ordered_json::object();
        entry["name"] = o->name;
        entry = placed(*o, entry);
        if (piece && !entry.contains("size")) entry["size"] = {piece->size.x, piece->size.y};
        // Keys in the order the track files use.
        nlohmann::ordered_json ordered;
        for (const char* key : {"name", "position", "size", "heading"})
            if (entry.contains(key)) ordered[key] = entry[key];
        if (!o->GetComponent<tw::BoxCollider>()) ordered["collider"] = false;
        bars.push_back(std::move(ordered));
    }
    doc["barriers"] = std::move(bars);
    return doc;
}

std::string TrackEditDocument::Serialise() const {
    const nlohmann::ordered_json doc = Edited();
    std::ostringstream out;
    out << "{\n";
    size_t k = 0;
    for (auto it = doc.begin(); it != doc.end(); ++it, ++k) {
        out << "  " << nlohmann::json(it.key()).dump() << ": ";
        const auto& v = it.value();
        // An empty list skips this branch and is written as [] on its key's line.
        if (v.is_array() && !v.empty()) {
            out << "[\n";
            for (size_t i = 0; i < v.size(); ++i) {
                out << "    ";
                WriteCompact(out, v[i]);
                out << (i + 1 < v.size() ? ",\n" : "\n");
            }
            out << "  ]";
        } else {
            WriteCompact(out, v);
        }
        out << (k + 1 < doc.size() ? ",\n" : "\n");
    }
    out << "}\n";
    return out.str();
}

bool TrackEditDocument::Save(const std::string& path, std::string& error) const {
    const std::string text = Serialise();
    const std::string temp = path + ".tmp";
    {
        // The inner block closes the stream before the rename, and the flush pushes buffered text
        // out so that a full disk shows up in the test of the stream.
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out << text;
        out.flush();
        if (!out) {
            error = temp + ": cannot be written";
            std::remove(temp.c_str());
            return false;
        }
    }
    std::error_code ec;
    // The temporary file sits beside the target, so the rename stays within one directory and
    // swaps the finished text in as a single step.
    std::filesystem::rename(temp, path, ec);
    if (ec) {
        error = path + ": cannot be replaced (" + ec.message() + ")";
        std::remove(temp.c_str());
        return false;
    }
    return true;
}
