// A track file opened for editing: its checkpoints and tyre stacks become objects of a scene of
// their own, the authoring tools work on that scene, and the edits are written back into the
// file, leaving every other part of it as it was.
#pragma once
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/Scene.h"

class TrackEditDocument {
  public:
    // Throws std::runtime_error with a message naming the file when it cannot be read or does not
    // hold the lists the tools work on.
    explicit TrackEditDocument(const std::string& path);

    tw::Scene& scene() { return *scene_; }
    tw::GameObject* checkpoints() const { return checkpoints_; }  // children in driving order
    tw::GameObject* barriers() const { return barriers_; }        // the tyre stacks
    tw::GameObject* replacements() const { return replacements_; }

    // Finished pieces for the object replacer, from a list of {"name", "size"} records; they wait
    // under replacements() until placed. Throws std::runtime_error on a bad list.
    void AddPieces(const nlohmann::json& pieces);

    // The file's text with the scene's edits applied.
    std::string Serialise() const;
    // Writes Serialise() to `path` through a temporary file, so a failed write leaves the old
    // file whole. False with `error` set when it cannot.
    bool Save(const std::string& path, std::string& error) const;

    const nlohmann::ordered_json& document() const { return doc_; }

  private:
    nlohmann::ordered_json Edited() const;

    std::string path_;
    nlohmann::ordered_json doc_;
    std::unique_ptr<tw::Scene> scene_;
    tw::GameObject* checkpoints_ = nullptr;
    tw::GameObject* barriers_ = nullptr;
    tw::GameObject* replacements_ = nullptr;
};
