// cadenzo-render: plays one input through the whole engine (decoder,
// equalizer, effects, write path) into a WAVE file, using only the facade.
// A file is rendered as fast as it decodes; an http:// stream arrives in real
// time, so it is written in real time too (CADENZO_AUDIO overrides both), and
// its titles and station texts are printed as they arrive.
//
// Exit status: 0 normal end, 1 the run ended with the error flag, 2 the input
// cannot be opened or the arguments are wrong; stderr says why.
#include <chrono>
#include <clocale>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "cadenzo/map.h"
#include "platform/text.h"
#include "tools/render_options.h"

namespace {

using cadenzo::tools::RenderOptions;

// The engine's messages, queued as a window would receive them.
class MessageQueue {
 public:
  struct Message {
    uint32_t id;
    uintptr_t wParam;
    intptr_t lParam;
    std::string text;  // WM_MAP_TITLE: the title, copied when it was posted
  };
  NotifyTarget target() { return NotifyTarget{&MessageQueue::post, this}; }
  // Waits up to `ms` for the next message.
  bool next(Message& out, int ms) {
    std::unique_lock<std::mutex> lock(mutex_);
    if (!posted_.wait_for(lock, std::chrono::milliseconds(ms), [this] { return !queue_.empty(); })) return false;
    out = queue_.front();
    queue_.pop_front();
    return true;
  }

 private:
  static void post(void* self, uint32_t id, uintptr_t wParam, intptr_t lParam) {
    auto* q = static_cast<MessageQueue*>(self);
    std::lock_guard<std::mutex> lock(q->mutex_);
    if (id == WM_MAP_LEVELS) return;  // not needed here, and there are many
    // A title's text is valid only until the sender's next title.
    std::string text;
    if (id == WM_MAP_TITLE && wParam != 0) text = reinterpret_cast<const char*>(wParam);
    q->queue_.push_back({id, wParam, lParam, std::move(text)});
    q->posted_.notify_one();
  }
  std::mutex mutex_;
  std::condition_variable posted_;
  std::deque<Message> queue_;
};

const char* kindName(int32_t kind) {
  switch (kind) {
    case SOURCE_MPEG: return "mpeg";
    case SOURCE_VORBIS: return "vorbis";
    case SOURCE_WAVE: return "wave";
    case SOURCE_PLUGIN: return "plugin";
    case SOURCE_STREAM: return "stream";
    default: return "none";
  }
}

std::string tagText(const char16_t* text) {
  size_t n = 0;
  while (n < MAP_TAG_TEXT_UNITS && text[n] != 0) ++n;
  return cadenzo::platform::utf16ToUtf8(std::u16string_view(text, n));
}

void printInfo(PlayerEngine* engine) {
  StreamInfo info{};
  mapGetStreamInfo(engine, &info);
  std::printf("kind=%s\nversion=%d\nlayer=%d\nchannels=%d\nrate=%d\nbitrate=%d\nduration_ms=%d\n",
              kindName(mapGetSourceKind(engine)), info.mpegVersion, info.mpegLayer, info.channels, info.sampleRate,
              info.bitrate, info.duration);
  TagInfo tag{};
  if (mapGetTag(engine, &tag)) {
    std::printf("title=%s\nartist=%s\nalbum=%s\ncomment=%s\ngenre=%s\nyear=%d\ntrack=%d\n", tagText(tag.title).c_str(),
                tagText(tag.artist).c_str(), tagText(tag.album).c_str(), tagText(tag.comment).c_str(),
                tagText(tag.genre).c_str(), tag.year, tag.track);
  }
}

void applyOptions(PlayerEngine* engine, const RenderOptions& options) {
  OutputOptions output{};
  mapGetOutputOptions(engine, &output);
  output.scanCompletely = options.scanCompletely;
  output.suppressZeroSamples = options.suppressZero;
  output.fade = options.fade;
  output.alwaysOpenDev = options.alwaysOpen;
  mapSetOutputOptions(engine, &output);
  if (options.equalizer) mapSetEqualizer(engine, &*options.equalizer);
  if (options.bassBoost) mapSetBassBoost(engine, *options.bassBoost);
  for (const auto& [number, params] : options.effects) mapSetEffect(engine, number, &params);
}

void printStation(PlayerEngine* engine) {
  char name[MAP_TEXT_BYTES] = {}, genre[MAP_TEXT_BYTES] = {}, url[MAP_TEXT_BYTES] = {};
  if (!mapGetStationInfo(engine, name, genre, url, MAP_TEXT_BYTES)) return;
  std::printf("station=%s\ngenre=%s\nurl=%s\n", name, genre, url);
  std::fflush(stdout);
}

// The reason of the last failed open or run.
std::string lastError(PlayerEngine* engine) {
  char text[MAP_TEXT_BYTES] = {};
  mapGetLastError(engine, text, sizeof text);
  return text;
}

// Plays until Stopped (or --seconds). Returns the exit status.
int render(PlayerEngine* engine, MessageQueue& messages, const RenderOptions& options) {
  const std::string& input = options.input;
  if (!mapPlay(engine)) {
    std::fprintf(stderr, "cadenzo-render: cannot start playback\n");
    return 1;
  }
  const auto started = std::chrono::steady_clock::now();
  bool stationShown = false;
  for (;;) {
    MessageQueue::Message message{};
    if (messages.next(message, 10)) {
      if (message.id == WM_MAP_STATE && message.wParam == PLAY_STOPPED) {
        if (message.lParam == 0) return 0;
        std::fprintf(stderr, "cadenzo-render: playing %s failed: %s\n", input.c_str(), lastError(engine).c_str());
        return 1;
      }
      if (message.id == WM_MAP_STATE && message.wParam == PLAY_PLAYING && !stationShown &&
          mapGetSourceKind(engine) == SOURCE_STREAM) {
        stationShown = true;
        printStation(engine);
      }
      if (message.id == WM_MAP_TITLE && message.wParam != 0) {
        std::printf("title=%s\n", message.text.c_str());
        std::fflush(stdout);
      }
    }
    if (options.seconds) {
      const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
      if (wall >= *options.seconds || mapGetPosition(engine) >= *options.seconds * 1000.0) {
        mapStop(engine);
        return 0;
      }
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  std::setlocale(LC_ALL, "");  // legacy tag text is read in the user's charset first
  std::string error;
  const auto options = cadenzo::tools::parseRenderOptions(std::vector<std::string>(argv + 1, argv + argc), error);
  if (!options) {
    std::fprintf(stderr, "cadenzo-render: %s\n", error.c_str());
    return 2;
  }
  const bool isUrl = options->input.rfind("http://", 0) == 0;
  if (!options->info && std::getenv("CADENZO_AUDIO") == nullptr) {
    setenv("CADENZO_AUDIO", ((isUrl ? "wav:" : "wav-fast:") + options->output).c_str(), 1);
  }
  PlayerEngine* engine = mapCreate();
  if (engine == nullptr) {
    std::fprintf(stderr, "cadenzo-render: out of memory\n");
    return 2;
  }
  MessageQueue messages;
  const NotifyTarget target = messages.target();
  mapSetNotifyWindow(engine, &target);
  applyOptions(engine, *options);

  const bool opened =
      isUrl ? mapOpenStream(engine, options->input.c_str()) : mapOpenFile(engine, options->input.c_str());
  if (!opened) {
    std::fprintf(stderr, "cadenzo-render: cannot open %s: %s\n", options->input.c_str(), lastError(engine).c_str());
    mapDestroy(engine);
    return 2;
  }
  int status = 0;
  if (options->info) {
    printInfo(engine);
  } else {
    if (options->seekMs && !mapSeek(engine, *options->seekMs)) {
      std::fprintf(stderr, "cadenzo-render: cannot seek to %d ms\n", *options->seekMs);
    }
    status = render(engine, messages, *options);
  }
  mapDestroy(engine);
  return status;
}
