/*
 * Turns the program's arguments into an AppOptions, or into a failed ParseResult whose message
 * says what was wrong. One pass runs from left to right: a plain flag sets its field at once,
 * while an option with a value takes the following argument, checks it and only then stores it.
 * Numbers go through one strict parser, and the first mistake ends the pass. The usage line and
 * the help are fixed texts that the parser never reads, so a changed option or limit has to be
 * carried into them by hand.
 */
#include "app/CommandLine.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <string_view>

namespace {

// Succeeds only if the whole text is one number of type T. A false return can still leave `out`
// changed: "12x" stores 12 and then fails on the leftover "x". For that reason callers parse into
// a local and copy it to the options after success.
template <class T>
bool ParseNumber(std::string_view text, T& out) {
    // Reached for a size such as "x720", whose width part is empty.
    if (text.empty()) return false;
    const char* first = text.data();
    const char* last = text.data() + text.size();
    if constexpr (std::is_floating_point_v<T>) {
        // from_chars for doubles: strtod-free and locale-free.
        auto [ptr, ec] = std::from_chars(first, last, out);
        // from_chars also reads "inf" and "nan", which the finite test refuses; a NaN would
        // otherwise pass a check such as `s < 0`.
        return ec == std::errc() && ptr == last && std::isfinite(out);
    } else {
        auto [ptr, ec] = std::from_chars(first, last, out);
        // A number too large for T comes back as an error and is not wrapped, so 3000000000 is
        // refused for an int. "12.5" stops at the point, short of `last`, and fails as well.
        return ec == std::errc() && ptr == last;
    }
}

}  // namespace

// Adjacent literals are joined with nothing between them, so each piece carries its own space at
// the end. The text has static storage and is not freed by the caller.
const char* UsageLine() {
    return "usage: tarnwheel [--headless] [--level N] [--mode race|battle] [--autoplay|--idle] [--seconds S] "
           "[--frames N] [--fast] [--seed N] [--report FILE] [--screenshot FILE] [--data-dir DIR] "
           "[--content-dir DIR] [--print-prefs] [--log-level info|error] [--show-fps] [--races N] [--script "
           "FILE] "
           "[--dump-ui FILE] [--window WxH] [--deliver-notifications] [--print-notifications] [--now TIME] "
           "[--open-notification ID] [--render-scale F|auto]";
}

const char* HelpText() {
    return "Tarnwheel, a kart-racing game.\n"
           "  --headless            no window and no sound device; frames of 1/60 s\n"
           "  --level N             start straight in the race of level N\n"
           "  --mode race|battle    single race (default) or the battle arena (levels 30-32)\n"
           "  --autoplay            the computer drives the player's kart\n"
           "  --idle                the player's kart stays still\n"
           "  --seconds S           stop after S seconds of game time\n"
           "  --frames N            stop after N frames\n"
           "  --fast                headless: step frames as fast as possible\n"
           "  --seed N              fix the random source\n"
           "  --report FILE         write a JSON report of the race\n"
           "  --screenshot FILE     save the last frame as PNG (window mode)\n"
           "  --data-dir DIR        where the player's state lives\n"
           "  --content-dir DIR     where levels, karts and tracks are read from\n"
           "  --print-prefs         print every stored key, its type and value, then exit\n"
           "  --log-level L         info or error\n"
           "  --show-fps            show frames per second and frame time (F3 toggles)\n"
           "  --memory-mb N         report N MB of system memory\n"
           "  --device-model NAME   report NAME as the device model\n"
           "  --ad-network MODE     every ad unit answers fill, no-fill, load-failure or show-failure;\n"
           "                        no-init: the ad network never finishes starting\n"
           "  --ad-settings FILE    per-unit answers of the ad network (JSON)\n"
           "  --consent MODE        the consent service answers required, not-required or error\n"
           "  --races N             --autoplay from the splash: play N races through the menus (default 1)\n"
           "  --script FILE         timed input: lines like 'at 13.0 click PlayButton', 'at 20 key Escape',\n"
           "                        'at 22 tap 640,460' (window pixels), 'at 25 focus off' (with --autoplay\n"
           "                        the script presses the buttons)\n"
           "  --dump-ui FILE        at exit, write the scene, its panels, texts and buttons as JSON\n"
           "  --window WxH          open the window at W x H pixels (headless: lay the screens out for it)\n"
           "  --deliver-notifications  show the reminders that are due, then exit\n"
           "  --print-notifications    list the pending reminders, then exit\n"
           "  --now TIME            the clock stands at TIME (ISO 8601, e.g. 2026-12-24T16:00:00+00:00)\n"
           "  --open-notification ID  the game was opened from shown notification ID\n"
           "  --render-scale F|auto  draw the 3D world at F (0.25 to 1) of the window's resolution;\n"
           "                        auto (the default) lowers it while frames run late\n";
}

// Changes `o` in place without resetting it: fields that no argument names keep what the caller
// put there, and a repeated option overwrites its earlier value. After a failure, the options read
// before the mistake are already stored.
ParseResult ParseCommandLine(int argc, const char* const* argv, AppOptions& o) {
    // The option found where a value was due, so the message can say why the value is missing.
    std::string_view refusedOption;
    // Holds `refusedOption` by reference, so it sees what a later value lookup wrote. "--level
    // --fast" gives "--level needs a level number, not the option --fast".
    auto fail = [&refusedOption](std::string message) {
        if (!refusedOption.empty()) message += ", not the option " + std::string(refusedOption);
        return ParseResult{false, std::move(message)};
    };
    // Starts at 1 because argv[0] is the program's name.
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        // A value never starts with "--": "--data-dir --fast" lacks its directory, and taking
        // "--fast" as one would drop the flag. A file of such a name is reached as ./--name.
        auto value = [&](std::string_view& v) -> bool {
            // Nothing follows the option; `refusedOption` stays empty, so the message gets no
            // ending.
            if (i + 1 >= argc) return false;
            const std::string_view next = argv[i + 1];
            // Only a double dash is refused. "-3" passes as a value, so a negative number reaches
            // the option's own range check.
            if (next.starts_with("--")) {
                refusedOption = next;
                return false;
            }
            v = next;
            // Moves the loop's own index, so the value is not read again as an option.
            ++i;
            return true;
        };
        std::string_view v;
        if (arg == "--headless") {
            o.headless = true;
        } else if (arg == "--autoplay") {
            o.autoplay = true;
        } else if (arg == "--idle") {
            o.idle = true;
        } else if (arg == "--fast") {
            o.fast = true;
        } else if (arg == "--show-fps") {
            o.showFps = true;
        } else if (arg == "--print-prefs") {
            o.printPrefs = true;
        } else if (arg == "--help" || arg == "-h") {
            // Does not end the pass: a mistake in a later argument still makes the whole parse
            // fail.
            o.help = true;
        } else if (arg == "--level") {
            int n = 0;
            // The order matters: `v` holds text only once the lookup has succeeded.
            if (!value(v) || !ParseNumber(v, n)) return fail("--level needs a level number");
            o.level = n;
        } else if (arg == "--mode") {
            if (!value(v) || (v != "race" && v != "battle")) return fail("--mode must be race or battle");
            o.mode = std::string(v);
        } else if (arg == "--seconds") {
            double s = 0;
            if (!value(v) || !ParseNumber(v, s) || s < 0)
                return fail("--seconds needs a number of seconds >= 0");
            o.seconds = s;
        } else if (arg == "--frames") {
            long n = 0;
            if (!value(v) || !ParseNumber(v, n) || n < 0) return fail("--frames needs a whole number >= 0");
            o.frames = n;
        } else if (arg == "--seed") {
            uint64_t n = 0;
            // No test for a negative is needed, since from_chars takes no minus sign for an
            // unsigned type.
            if (!value(v) || !ParseNumber(v, n)) return fail("--seed needs a whole number >= 0");
            o.randomSeed = n;
        } else if (arg == "--report") {
            // An empty argument can be passed with quotes and counts as a value, so it is refused
            // separately.
            if (!value(v) || v.empty()) return fail("--report needs a file name");
            o.report = std::string(v);
        } else if (arg == "--screenshot") {
            if (!value(v) || v.empty()) return fail("--screenshot needs a file name");
            o.screenshot = std::string(v);
        } else if (arg == "--data-dir") {
            if (!value(v) || v.empty()) return fail("--data-dir needs a directory");
            o.dataDir = std::string(v);
        } else if (arg == "--content-dir") {
            if (!value(v) || v.empty()) return fail("--content-dir needs a directory");
            o.contentDir = std::string(v);
        } else if (arg == "--log-level") {
            if (!value(v) || (v != "info" && v != "error")) return fail("--log-level must be info or error");
            o.logLevel = std::string(v);
        } else if (arg == "--memory-mb") {
            int n = 0;
            if (!value(v) || !ParseNumber(v, n) || n < 0)
                return fail("--memory-mb needs a whole number >= 0");
            o.memoryMb = n;
        } else if (arg == "--device-model") {
            if (!value(v) || v.empty()) return fail("--device-model needs a model name");
            o.deviceModel = std::string(v);
        } else if (arg == "--ad-network") {
            if (!value(v) || (v != "fill" && v != "no-fill" && v != "load-failure" && v != "show-failure" &&
                              v != "no-init"))
                return fail("--ad-network must be fill, no-fill, load-failure, show-failure or no-init");
            o.adNetwork = std::string(v);
        } else if (arg == "--ad-settings") {
            if (!value(v) || v.empty()) return fail("--ad-settings needs a file name");
            o.adSettings = std::string(v);
        } else if (arg == "--consent") {
            if (!value(v) || (v != "required" && v != "not-required" && v != "error"))
                return fail("--consent must be required, not-required or error");
            o.consent = std::string(v);
        } else if (arg == "--races") {
            int n = 0;
            if (!value(v) || !ParseNumber(v, n) || n < 1) return fail("--races needs a whole number >= 1");
            o.races = n;
        } else if (arg == "--script") {
            if (!value(v) || v.empty()) return fail("--script needs a file name");
            o.script = std::string(v);
        } else if (arg == "--dump-ui") {
            if (!value(v) || v.empty()) return fail("--dump-ui needs a file name");
            o.dumpUi = std::string(v);
        } else if (arg == "--window") {
            // Width and height from 200 to 8192 pixels, e.g. 720x1280 for a phone held upright.
            int w = 0, h = 0;
            // npos stands both for a missing value and for a missing separator. "1280x720" splits
            // at 4 into "1280" and "720"; "1280x720x2" fails because "720x2" is not a number.
            const size_t x = value(v) ? v.find_first_of("xX") : std::string_view::npos;
            if (x == std::string_view::npos || !ParseNumber(v.substr(0, x), w) ||
                !ParseNumber(v.substr(x + 1), h) || w < 200 || h < 200 || w > 8192 || h > 8192)
                return fail("--window needs a size like 1280x720 (200 to 8192 pixels each way)");
            o.window = std::make_pair(w, h);
        } else if (arg == "--deliver-notifications") {
            o.deliverNotifications = true;
        } else if (arg == "--print-notifications") {
            o.printNotifications = true;
        } else if (arg == "--now") {
            if (!value(v) || v.empty()) return fail("--now needs a date and time");
            o.now = std::string(v);
        } else if (arg == "--open-notification") {
            int n = 0;
            if (!value(v) || !ParseNumber(v, n)) return fail("--open-notification needs a notification id");
            o.openNotification = n;
        } else if (arg == "--render-scale") {
            double f = 0;
            // Asked once and kept, because each successful lookup consumes an argument and both
            // branches below need the answer.
            const bool given = value(v);
            if (given && v == "auto") {
                // Clears a fraction given earlier, so with "--render-scale 0.5 --render-scale
                // auto" the last one wins.
                o.renderScale.reset();
                o.renderScaleAutomatic = true;
            } else if (!given || !ParseNumber(v, f) || !(f >= 0.25 && f <= 1.0)) {
                return fail("--render-scale needs a fraction from 0.25 to 1, or auto");
            } else {
                // Both limits are exact as floats, so narrowing cannot push the checked fraction
                // out of its range.
                o.renderScale = static_cast<float>(f);
                o.renderScaleAutomatic = false;
            }
        } else {
            // Names must match exactly and values stand apart, so "--level=3" and a stray word
            // both end here.
            return fail("unknown option: " + std::string(arg));
        }
    }
    // Tested after the loop, so the order of the two flags makes no difference.
    if (o.autoplay && o.idle) return fail("--autoplay and --idle cannot be combined");
    return {};
}
