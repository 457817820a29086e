/*
 * Builds the object that carries both notification components and marks it to outlive scene
 * changes. The overload taking a content directory reads the two text lists from the settings and
 * hands them to the other overload.
 */
#include "notifications/NotificationsObject.h"

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "notifications/SimplePushNotification.h"
#include "notifications/TestNotification.h"
#include "race/ContentLoader.h"

tw::GameObject* NotificationsObject::Create(tw::Scene& scene, const std::vector<std::string>& reminderTexts,
                                            const std::vector<std::string>& pushMessages) {
    tw::GameObject* object = scene.CreateObject("Notifications");
    // Each component gets its own list, reminders here and push messages below.
    object->AddComponent<TestNotification>()->RandomNotifications = reminderTexts;
    object->AddComponent<SimplePushNotification>()->messages = pushMessages;
    object->MarkDontDestroyOnLoad();
    return object;
}

tw::GameObject* NotificationsObject::Create(tw::Scene& scene, const std::string& contentDir) {
    std::vector<std::string> reminders, messages;
    try {
        const nlohmann::json settings = ContentLoader::LoadSettings(contentDir);
        const nlohmann::json& texts = settings.at("notifications");
        reminders = texts.at("reminderTexts").get<std::vector<std::string>>();
        messages = texts.at("pushMessages").get<std::vector<std::string>>();
    } catch (const std::exception& e) {
        // A failed read is logged and the object is still created. The lists fill in order, so
        // when just pushMessages is missing the reminder texts already read are kept.
        tw::Log::Error(std::string("Notification texts not read: ") + e.what());
    }
    return Create(scene, reminders, messages);
}
