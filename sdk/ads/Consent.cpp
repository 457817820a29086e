/*
 * Asks the player for consent, stores the answer in a file and reports where the matter stands.
 * Update works out the status and whether a form may be had, Load hands out a form on the strength
 * of that, and Show builds the modal overlay. Its buttons and the back key lead through Answer or
 * Dismiss to Leave, then to Finish, which sends the caller's callback. Callbacks run on the
 * network's worker thread after the default latency, while the form is built and answered on the
 * main thread; the status they share is guarded by one mutex.
 */
#include "sdk/ads/Consent.h"

#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/ResetRegistry.h"
#include "engine/Scene.h"
#include "engine/SceneManager.h"
#include "engine/ui/Widgets.h"
#include "sdk/ads/AdNetwork.h"

namespace sdk::ads {
namespace {

constexpr const char* kFileName = "consent.json";

struct State {
    std::mutex mutex;
    std::string directory;
    bool updated = false;
    ConsentStatus status = ConsentStatus::Unknown;
    bool formAvailable = false;
    std::optional<ConsentRequestParameters> lastRequest;
    // Main thread only.
    tw::Handle<ConsentOverlay> overlay;
};

State& S() {
    // Made on first use, so it does not depend on the order in which static objects are built.
    static State s;
    return s;
}

double Latency() {
    return AdNetwork::Settings().defaults.latency;
}

std::string FilePath(const std::string& dir) {
    // With no directory set the path is empty, which ReadAnswer takes as no answer and WriteAnswer
    // as nothing to store.
    return dir.empty() ? std::string() : (std::filesystem::path(dir) / kFileName).string();
}

// A missing, unreadable or malformed file is no answer: the form is asked again.
std::optional<bool> ReadAnswer(const std::string& path) {
    if (path.empty()) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened gives no answer silently; only one that opens and holds no
    // known answer is logged below.
    if (!in) return std::nullopt;
    // The last argument turns exceptions off: malformed text gives a discarded value, which is not
    // an object and so falls through to the error.
    nlohmann::json doc = nlohmann::json::parse(in, nullptr, false);
    if (doc.is_object() && doc.contains("answer") && doc["answer"].is_string()) {
        const std::string a = doc["answer"].get<std::string>();
        if (a == "consent") return true;
        if (a == "no-consent") return false;
    }
    tw::Log::Error("Consent service: " + path + " holds no answer it knows; asking again.");
    return std::nullopt;
}

// The whole file or nothing: written beside it, then moved over it.
bool WriteAnswer(const std::string& path, bool consent) {
    // Counts as success, so Answer does not log the choice as "not stored".
    if (path.empty()) return true;
    std::error_code ec;
    // The result is not checked here: if the directory is not there, opening the temporary file
    // fails and that is reported.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    const std::string temp = path + ".tmp";
    {
        // The inner block closes the stream before the rename, since some systems refuse to move a
        // file that is still open.
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out << nlohmann::json{{"answer", consent ? "consent" : "no-consent"}}.dump() << "\n";
        // Pushes buffered data out now, so that a failed write shows in the check that follows.
        out.flush();
        if (!out) {
            tw::Log::Error("Consent service: cannot write " + temp);
            std::filesystem::remove(temp, ec);
            return false;
        }
    }
    std::filesystem::rename(temp, path, ec);
    if (ec) {
        tw::Log::Error("Consent service: cannot store the answer in " + path + ": " + ec.message());
        // This reuses ec, so the message above has to be built first.
        std::filesystem::remove(temp, ec);
        return false;
    }
    return true;
}

}  // namespace

void ConsentInformation::Update(const ConsentRequestParameters& request,
                                std::function<void(std::optional<FormError>)> onComplete) {
    AdNetwork::Record("consent-update", "");
    // Mode and path are taken at the call, so changing the settings or the directory afterwards
    // does not affect an update already queued.
    const std::string mode = AdNetwork::Settings().consent;
    std::string path;
    {
        std::lock_guard lock(S().mutex);
        S().lastRequest = request;
        path = FilePath(S().directory);
    }
    AdNetwork::Deliver(Latency(), [mode, path, onComplete = std::move(onComplete)] {
        std::optional<FormError> error;
        // An error leaves the status and the form's availability as the last successful update set
        // them.
        if (mode == "error") {
            error = FormError{1, "consent information could not be updated (network error)"};
        } else {
            // The file is read before the lock is taken, so a slow disk does not hold up the
            // getters.
            const std::optional<bool> answer = mode == "required" ? ReadAnswer(path) : std::nullopt;
            std::lock_guard lock(S().mutex);
            S().updated = true;
            S().formAvailable = mode == "required";
            // This tests whether there is an answer, not what it is: a stored "no-consent" gives
            // an optional holding false, and the status is still Obtained.
            S().status = mode != "required" ? ConsentStatus::NotRequired
                         : answer           ? ConsentStatus::Obtained
                                            : ConsentStatus::Required;
        }
        // Called after the lock is released, so the callback can ask for the status; the mutex is
        // not recursive and would deadlock.
        if (onComplete) onComplete(error);
    });
}

bool ConsentInformation::IsConsentFormAvailable() {
    std::lock_guard lock(S().mutex);
    return S().formAvailable;
}

ConsentStatus ConsentInformation::GetConsentStatus() {
    std::lock_guard lock(S().mutex);
    return S().status;
}

std::optional<ConsentRequestParameters> ConsentInformation::LastRequest() {
    std::lock_guard lock(S().mutex);
    return S().lastRequest;
}

void ConsentInformation::SetStorageDirectory(const std::string& dir) {
    std::lock_guard lock(S().mutex);
    S().directory = dir;
}

std::string ConsentInformation::StorageFile() {
    std::lock_guard lock(S().mutex);
    return FilePath(S().directory);
}

std::optional<bool> ConsentInformation::StoredAnswer() {
    // Reads the file on each call, so it can differ from the status: an answer that could not be
    // written gives Obtained there and nothing here.
    return ReadAnswer(StorageFile());
}

void ConsentInformation::Reset() {
    std::lock_guard lock(S().mutex);
    S().directory.clear();
    S().updated = false;
    S().status = ConsentStatus::Unknown;
    S().formAvailable = false;
    S().lastRequest.reset();
    // Only the handle is dropped; the overlay's object is not destroyed here.
    S().overlay = {};
}

void ConsentForm::Load(
    std::function<void(std::shared_ptr<ConsentForm>, std::optional<FormError>)> onComplete) {
    AdNetwork::Record("consent-form", "");
    AdNetwork::Deliver(Latency(), [onComplete = std::move(onComplete)] {
        bool ready = false;
        {
            std::lock_guard lock(S().mutex);
            // Checked on delivery, not when Load is called. With equal latency, a Load made right
            // after Update works: both fall due at, say, 10.25 s, and the queue keeps equal times
            // in the order they were added.
            ready = S().updated && S().formAvailable;
        }
        if (!onComplete) return;
        if (!ready)
            onComplete(nullptr,
                       FormError{2, "no consent form is available (update the consent information first)"});
        else
            onComplete(std::make_shared<ConsentForm>(), std::nullopt);
    });
}

ConsentOverlay* ConsentForm::Overlay() {
    ConsentOverlay* o = S().overlay.get();
    // Leave marks the overlay closed before destroying it, so a closed one counts as gone even if
    // its handle still resolves.
    return o && !o->closed() ? o : nullptr;
}

void ConsentForm::Show(std::function<void(std::optional<FormError>)> onDismissed) {
    // Refusals are queued like any other result, so the callback never runs inside Show.
    auto failLater = [](std::function<void(std::optional<FormError>)> done, FormError error) {
        AdNetwork::Deliver(Latency(), [done = std::move(done), error] {
            if (done) done(error);
        });
    };
    tw::Scene* scene = tw::SceneManager::ActiveScene();
    if (shown_) return failLater(std::move(onDismissed), {3, "this consent form has been shown already"});
    if (Overlay()) return failLater(std::move(onDismissed), {4, "a consent form is on screen already"});
    if (!scene) return failLater(std::move(onDismissed), {5, "there is no screen to show the form on"});
    // Set only once the checks have passed: a form refused for another on screen or for want of a
    // scene can be shown later, but one that was put up cannot be shown again.
    shown_ = true;
    onDismissed_ = std::move(onDismissed);

    tw::GameObject* root = scene->CreateObject("ConsentOverlay");
    root->MarkDontDestroyOnLoad();
    auto* canvas = root->AddComponent<tw::Canvas>();
    canvas->sortingOrder = ConsentOverlay::kSortingOrder;
    // The card is laid out for a reference just wider than itself and kept whole on any window
    // shape, so on a phone held upright it fills the width rather than a landscape window's share.
    canvas->referenceResolution = {960.0f, 720.0f};
    canvas->fitReference = true;

    auto* backdrop = scene->CreateObject("ConsentBackdrop", root)->AddComponent<tw::Image>();
    backdrop->Stretch();
    backdrop->color = {0.03f, 0.04f, 0.07f, 0.85f};
    backdrop->raycastTarget = true;  // the game beneath takes no touch while the form is up

    auto* card = scene->CreateObject("ConsentCard", root)->AddComponent<tw::Image>();
    card->sizeDelta = {900.0f, 560.0f};
    card->color = {0.97f, 0.97f, 0.99f, 1.0f};
    card->raycastTarget = true;

    auto* title = scene->CreateObject("ConsentTitle", &card->gameObject())->AddComponent<tw::Text>();
    title->SetAnchor({0.5f, 0.0f});
    title->anchoredPosition = {0.0f, 70.0f};
    title->sizeDelta = {700.0f, 70.0f};  // clear of the close button in the card's corner
    title->text = "Your privacy";
    title->fontSize = 48.0f;
    title->bold = true;
    title->outline = false;
    title->color = {0.1f, 0.12f, 0.2f, 1.0f};

    auto* body = scene->CreateObject("ConsentMessage", &card->gameObject())->AddComponent<tw::Text>();
    body->SetAnchor({0.5f, 0.0f});
    body->anchoredPosition = {0.0f, 170.0f};
    body->sizeDelta = {820.0f, 180.0f};
    body->text =
        "May we and our partners use your data to show you ads that suit you?\n"
        "You can say no and still get every part of the game.";
    body->fontSize = 28.0f;
    body->outline = false;
    body->color = {0.18f, 0.2f, 0.28f, 1.0f};

    auto* overlay = root->AddComponent<ConsentOverlay>();
    // The overlay keeps the form alive, so the caller may let go of it while it is up. The form
    // must be owned by a shared_ptr, as Load makes it.
    overlay->form = shared_from_this();
    const tw::Handle<ConsentOverlay> handle = overlay->HandleAs<ConsentOverlay>();

    struct ButtonSpec {
        const char* name;
        const char* label;
        glm::vec2 at;
        glm::vec2 size;
        glm::vec4 color;
        glm::vec4 textColor;
        int action;  // 1 consent, 0 no consent, -1 dismiss
    };
    const ButtonSpec buttons[] = {
        {"ConsentYesButton",
         "Consent",
         {190.0f, -90.0f},
         {340.0f, 84.0f},
         {0.16f, 0.42f, 0.9f, 1.0f},
         {1, 1, 1, 1},
         1},
        {"ConsentNoButton",
         "Do not consent",
         {-190.0f, -90.0f},
         {340.0f, 84.0f},
         {0.86f, 0.88f, 0.93f, 1.0f},
         {0.1f, 0.12f, 0.2f, 1.0f},
         0},
        {"ConsentDismissButton",
         "X",
         {-40.0f, 40.0f},
         {60.0f, 60.0f},
         {0.9f, 0.9f, 0.93f, 1.0f},
         {0.1f, 0.1f, 0.12f, 1.0f},
         -1},
    };
    for (const ButtonSpec& entry : buttons) {
        tw::GameObject* object = scene->CreateObject(entry.name, &card->gameObject());
        auto* button = object->AddComponent<tw::Button>();
        // The dismiss button hangs from the card's top right corner, the two answers from the
        // middle of its bottom edge. Offsets grow right and down, so {190, -90} is right of centre
        // and 90 above the edge.
        button->SetAnchor(entry.action < 0 ? glm::vec2{1.0f, 0.0f} : glm::vec2{0.5f, 1.0f});
        button->anchoredPosition = entry.at;
        button->sizeDelta = entry.size;
        button->color = entry.color;
        auto* label =
            scene->CreateObject(std::string(entry.name) + "Label", object)->AddComponent<tw::Text>();
        label->Stretch();
        label->text = entry.label;
        label->fontSize = entry.action < 0 ? 34.0f : 30.0f;
        label->bold = true;
        label->outline = false;
        label->color = entry.textColor;
        // Copied because the listener outlives the array entry.
        const int action = entry.action;
        button->AddListener([handle, action] {
            // Looked up at each press, so a press after the overlay has gone finds null and does
            // nothing.
            ConsentOverlay* o = handle.get();
            if (!o) return;
            if (action < 0)
                o->Dismiss();
            else
                o->Answer(action == 1);
        });
    }
    S().overlay = handle;
}

void ConsentForm::Finish(std::optional<FormError> error) {
    auto done = std::move(onDismissed_);
    // A moved-from function has no guaranteed value; clearing it makes sure the callback is sent
    // at most once.
    onDismissed_ = nullptr;
    if (!done) return;
    AdNetwork::Deliver(Latency(), [done = std::move(done), error] { done(error); });
}

void ConsentOverlay::Answer(bool consent) {
    if (closed_) return;
    const std::string path = ConsentInformation::StorageFile();
    const bool stored = WriteAnswer(path, consent);
    {
        std::lock_guard lock(S().mutex);
        // Either choice counts as Obtained, even when the write failed. In that case the status
        // holds until the next successful Update, which goes by the file.
        S().status = ConsentStatus::Obtained;
    }
    tw::Log::Info(std::string("Consent service: the player chose ") + (consent ? "consent" : "no consent") +
                  (stored ? "" : " (not stored)"));
    Leave();
}

// Neither the file nor the status changes, so a status of Required stays Required, and the
// callback still comes, without an error.
void ConsentOverlay::Dismiss() {
    if (closed_) return;
    tw::Log::Info("Consent service: the form was dismissed");
    Leave();
}

void ConsentOverlay::LateUpdate() {
    // Read after every Update of the frame, so the screen beneath has seen the form still up and
    // left this back key alone: no exit prompt opens behind the form as it goes.
    if (tw::Input::GetKeyDown(tw::KeyCode::Escape) || tw::Input::GetButtonDown("Cancel")) Dismiss();
}

void ConsentOverlay::Leave() {
    // Both callers test this flag first, so a second press or back key cannot finish the form
    // twice.
    closed_ = true;
    if (form) form->Finish(std::nullopt);
    gameObject().scene().Destroy(&gameObject());
}

void ConsentOverlay::OnDestroy() {
    // Taken down without being left (the process resetting): nobody is waiting for the answer.
    closed_ = true;
}

}  // namespace sdk::ads

TW_REGISTER_RESET(sdk::ads::ConsentInformation::Reset);
