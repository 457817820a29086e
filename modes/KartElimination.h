#pragma once
#include "engine/Component.h"

// Marks a kart as taken out of the race (knockout or battle) and when, for the race report.
// It has no behaviour of its own, so it may sit on a kart that has been switched off.
class KartElimination : public tw::Component {
  public:
    double eliminatedAt = 0.0;  // seconds of game time since the race scene loaded

    // Marks the kart now; a kart already marked keeps its first time.
    static void Record(tw::GameObject& kart);
    // The mark on the kart's root, or null when it was never eliminated.
    static const KartElimination* Of(const tw::GameObject& kart);
};
