/* The plain records and codes of the engine facade, which the lower layers
 * (audio output, network reader, decoders) share with it. C-compatible; no
 * functions here.
 */
#ifndef CADENZO_RECORDS_H
#define CADENZO_RECORDS_H

#include <stddef.h>
#include <stdint.h>
#ifndef __cplusplus
#include <uchar.h>
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Messages posted to the notification target. */
enum {
  WM_MAP_STATE = 11025,  /* wParam: new PlayState; lParam: with Stopped, 1 when the run ended by an error */
  WM_MAP_LEVELS = 11026, /* wParam: left peak 0..100; lParam: right peak 0..100 */
  WM_MAP_TITLE = 21025   /* wParam: const char* UTF-8 title owned by the sender, valid until its next title */
};

typedef enum PlayState { PLAY_STOPPED = 0, PLAY_PLAYING = 1, PLAY_PAUSED = 2, PLAY_STARTING = 3 } PlayState;

typedef enum SourceKind {
  SOURCE_NONE = 0,
  SOURCE_MPEG = 1,
  SOURCE_VORBIS = 2,
  SOURCE_WAVE = 3,
  SOURCE_PLUGIN = 4,
  SOURCE_STREAM = 5
} SourceKind;

typedef enum StreamPhase {
  STREAM_IDLE = 0,
  STREAM_READY = 1,
  STREAM_CONNECTING = 2,
  STREAM_BUFFERING = 3,
  STREAM_PLAYING = 4
} StreamPhase;

/* Effect numbers of mapSetEffect / mapGetEffect. */
enum { MAP_EFFECT_REVERB = 0, MAP_EFFECT_ECHO = 1, MAP_EFFECT_SURROUND = 2, MAP_EFFECT_CHORUS = 3 };

/* Why the last open or run failed (mapGetLastError). */
typedef enum MapError {
  MAP_ERROR_NONE = 0,
  /* Local files. */
  MAP_ERROR_NO_SUCH_FILE = 1,
  MAP_ERROR_NOT_REGULAR_FILE = 2, /* a folder, FIFO or device */
  MAP_ERROR_UNREADABLE = 3,       /* the text carries the system's reason */
  MAP_ERROR_NO_DECODER = 4,
  MAP_ERROR_NO_AUDIO_FRAMES = 5, /* looks like MPEG audio, but no frame follows */
  /* Streams. */
  MAP_ERROR_BAD_ADDRESS = 6, /* not an http:// address, or no server in it */
  MAP_ERROR_NAME_NOT_FOUND = 7,
  MAP_ERROR_CONNECTION_REFUSED = 8,
  MAP_ERROR_CONNECTION_TIMED_OUT = 9, /* connecting, or waiting for the answer */
  MAP_ERROR_CONNECTION_FAILED = 10,   /* any other network error; the text says which */
  MAP_ERROR_HTTP_STATUS = 11,         /* a status other than 200 or 302, or no HTTP answer */
  MAP_ERROR_NOT_AUDIO_STREAM = 12,
  MAP_ERROR_TOO_MANY_REDIRECTS = 13,
  MAP_ERROR_NO_DATA = 14, /* the server stopped sending */
  /* Any run. */
  MAP_ERROR_OUTPUT_UNAVAILABLE = 15, /* the audio output cannot be opened, or went away */
  MAP_ERROR_DECODE_FAILED = 16       /* reading or decoding failed during the run */
} MapError;

/* Receives the engine's messages; must only queue them. */
typedef void (*MapPostFunction)(void* target, uint32_t message, uintptr_t wParam, intptr_t lParam);
typedef struct NotifyTarget {
  MapPostFunction post;
  void* target;
} NotifyTarget;

typedef struct StreamInfo {
  int32_t mpegVersion; /* 1 MPEG-1, 2 MPEG-2, 3 MPEG-2.5; 0 for other sources */
  int32_t mpegLayer;   /* 1..3; 0 for other sources */
  int32_t channels;
  int32_t sampleRate; /* Hz */
  int32_t bitrate;    /* kbit/s */
  int32_t duration;   /* ms */
} StreamInfo;

/* Fixed layout (plug-ins fill it): five UTF-16 texts of 255 units, zero-terminated
 * (at most 254 used), at byte offsets 0, 510, 1020, 1530, 2040; year at 2552,
 * track at 2556; 2560 bytes. */
enum { MAP_TAG_TEXT_UNITS = 255 };
typedef struct TagInfo {
  char16_t title[MAP_TAG_TEXT_UNITS];
  char16_t artist[MAP_TAG_TEXT_UNITS];
  char16_t album[MAP_TAG_TEXT_UNITS];
  char16_t comment[MAP_TAG_TEXT_UNITS];
  char16_t genre[MAP_TAG_TEXT_UNITS];
  uint16_t padding;
  int32_t year;
  int32_t track;
} TagInfo;

/* Twelve integers: enable, preamp, ten bands from 60 Hz to 16 kHz. Each level is
 * a slider code 0..MAP_EQ_LEVEL_MAX: 31 is 0 dB, smaller codes boost. */
enum { MAP_EQ_BANDS = 10 };

/* Upper ends of the value ranges (each starts at 0). The setters limit every
 * value to its range, so a hostile preset or settings file cannot drive a
 * gain out of its arithmetic; the getters report the limited values. */
enum {
  MAP_EQ_LEVEL_MAX = 64,          /* preamp and band level codes */
  MAP_BASS_BOOST_MAX = 20,        /* bass boost level */
  MAP_EFFECT_PERCENT_MAX = 100,   /* surround width, chorus depth, reverb and echo rate */
  MAP_EFFECT_DELAY_MAX_MS = 10000 /* reverb and echo delay */
};
typedef struct EqualizerSettings {
  int32_t enable;
  int32_t preamp;
  int32_t bands[MAP_EQ_BANDS];
} EqualizerSettings;

typedef struct EffectParams {
  int32_t enable;
  int32_t delay; /* ms */
  int32_t rate;
} EffectParams;

typedef struct OutputOptions {
  int32_t priority;            /* playback thread priority while playing; default 2 */
  int32_t bufferLen;           /* "OutputBufferLen", ms */
  int32_t prebuffer;           /* "OutputPrebuffer", percent 0..100; default 10 */
  int32_t scanCompletely;      /* "ScanCompletely" */
  int32_t fade;                /* "OutputFade" */
  int32_t suppressZeroSamples; /* "SuppressZeroSamples" */
  int32_t alwaysOpenDev;       /* "AlwaysOpenDev" */
} OutputOptions;

/* Texts of at most 260 characters, UTF-8 and zero-terminated. */
enum { MAP_TEXT_BYTES = 1044 };
typedef struct StreamingOptions {
  int32_t bufferBlocks; /* 2048-byte blocks of the network reader */
  int32_t prebufferBlocks;
  int32_t useProxy;
  char proxy[MAP_TEXT_BYTES];     /* "host:port", optionally with "http://" in front */
  char userAgent[MAP_TEXT_BYTES]; /* default "Unknown" */
} StreamingOptions;

#ifdef __cplusplus
} /* extern "C" */
static_assert(sizeof(TagInfo) == 2560, "TagInfo layout is fixed");
static_assert(offsetof(TagInfo, artist) == 510 && offsetof(TagInfo, genre) == 2040, "TagInfo layout is fixed");
static_assert(offsetof(TagInfo, year) == 2552 && offsetof(TagInfo, track) == 2556, "TagInfo layout is fixed");
#endif

#endif /* CADENZO_RECORDS_H */
