#pragma once
#include <string>

namespace tw {

enum class NetworkReachability {
    NotReachable = 0,
    ReachableViaCarrierDataNetwork = 1,
    ReachableViaLocalAreaNetwork = 2
};

// Facts about the device and the few things the game asks of the system.
class Device {
  public:
    static int systemMemorySizeMB();
    static std::string deviceModel();
    static NetworkReachability internetReachability();
    static int screenWidth();
    static int screenHeight();
    static int sleepTimeout();  // -1: never sleep
    static std::string applicationVersion();

    static void SetScreenSize(int width, int height);
    static void SetSleepTimeout(int value);
    // Overrides for tests and the command line; a negative memory size restores the real reading.
    static void OverrideReachability(NetworkReachability value);
    static void OverrideModel(const std::string& model);
    static void OverrideMemory(int megabytes);

    // Asks the application to stop at the end of the frame.
    static void Quit();
    static bool quitRequested();

    // Hands an http, https or store-page address to the system's link opener as one argument,
    // never through a shell. Anything else is refused with an error line. Returns whether it was
    // handed over.
    static bool OpenURL(const std::string& url);
    static bool IsOpenableUrl(const std::string& url);
    // The opener program (default "xdg-open"); tests point it at a harmless command.
    static void SetLinkOpener(const std::string& program);
    static const std::string& lastOpenedUrl();

    static void Reset();
};

}  // namespace tw
