// The track-authoring operations run from the command line on one track file: each builds the
// file's edit scene, puts the tool on the object an author would put it on, runs its operations
// as the tool's buttons would, and writes the file back.
#pragma once
#include <string>
#include <vector>

struct TrackToolOptions {
    std::string operation;  // colliders, rename-checkpoints, replace, ranking-points
    std::string track;      // the file to edit
    std::string out;        // where to write it; empty: back over `track`
    std::string tag = "Untagged";
    std::string name = "Tires";  // the name fragment the tools look for
    std::string stem = "CheckPoint";
    bool addColliders = false, removeColliders = false;
    std::string pieces;  // replace: a JSON list of finished pieces
    std::string png;     // ranking-points: the picture to write
    int size = 1024;     // ranking-points: the picture's longer side in pixels
};

// Reads the arguments after the program name. Returns false with `error` set on bad usage.
bool ParseTrackToolArgs(const std::vector<std::string>& args, TrackToolOptions& options, std::string& error);

// Runs one operation; prints what it did to `report`. Exit status: 0 done, 2 bad usage or a bad
// file, 1 the result could not be written.
int RunTrackTool(const TrackToolOptions& options, std::string& report);

std::string TrackToolUsage();
