#pragma once
#include <map>
#include <memory>
#include <string>

namespace tw {

// What sound sources need from a sound device. The silent backend keeps the same state as a real
// one (voices end when their clip would have ended) without making a sound.
class AudioBackend {
  public:
    virtual ~AudioBackend() = default;
    virtual bool HasClip(const std::string& clip) const = 0;
    virtual float ClipLength(const std::string& clip) const = 0;
    // Returns a voice id (> 0), or 0 when the clip is unknown.
    virtual int Play(const std::string& clip, float volume, float pitch, bool loop) = 0;
    virtual void Stop(int voice) = 0;
    virtual bool IsPlaying(int voice) const = 0;
    virtual void SetVolume(int voice, float volume) = 0;
    virtual void SetPitch(int voice, float pitch) = 0;
    virtual void SetMasterVolume(float volume) = 0;
    virtual void SetPaused(bool paused) = 0;
    // Moves silent voices on by real time (a device moves its own).
    virtual void Advance(float seconds) = 0;

    static AudioBackend& Current();
    // False once the backend has been torn down at process exit; a scene still alive then
    // (its owner destroyed after the backend) must not reach Current().
    static bool Available();
    static void Install(std::unique_ptr<AudioBackend> backend);
    static void Reset();  // back to a fresh silent backend
};

class SilentAudioBackend : public AudioBackend {
  public:
    // Clips known by name and length; unknown names play for one second so that callers behave.
    void AddClip(const std::string& name, float seconds) { clips_[name] = seconds; }
    bool HasClip(const std::string& clip) const override { return clips_.count(clip) != 0; }
    float ClipLength(const std::string& clip) const override;
    int Play(const std::string& clip, float volume, float pitch, bool loop) override;
    void Stop(int voice) override { voices_.erase(voice); }
    bool IsPlaying(int voice) const override { return voices_.count(voice) != 0; }
    void SetVolume(int, float) override {}
    void SetPitch(int voice, float pitch) override;
    void SetMasterVolume(float) override {}
    void SetPaused(bool paused) override { paused_ = paused; }
    void Advance(float seconds) override;

  private:
    struct Voice {
        float remaining;
        float length;
        float pitch;
        bool loop;
    };
    std::map<std::string, float> clips_;
    std::map<int, Voice> voices_;
    int next_ = 1;
    bool paused_ = false;
};

}  // namespace tw
