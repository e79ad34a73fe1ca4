/* The engine facade: the only way the user interface reaches the audio engine.
 *
 * C-compatible. Every function takes the engine handle first; "bool" results are
 * int32_t, 1 for success and 0 for failure; why an open or a run failed is read
 * with mapGetLastError. Paths, URLs and texts are UTF-8. Records are copied
 * across the facade.
 *
 * Threads: call every function from one thread (the user interface's). The
 * notification target is called from any engine thread and must only queue.
 */
#ifndef CADENZO_MAP_H
#define CADENZO_MAP_H

#include <stdint.h>

#include "cadenzo/records.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct PlayerEngine PlayerEngine;

/* Decoder plug-in table. No plug-in loader exists yet: the count is 0 and
 * mapGetPlugin gives null. */
struct MapDecoder;

PlayerEngine* mapCreate(void);
void mapDestroy(PlayerEngine* engine);
void mapSetNotifyWindow(PlayerEngine* engine, const NotifyTarget* target); /* null: no notifications */

int32_t mapOpenFile(PlayerEngine* engine, const char* path);
int32_t mapOpenStream(PlayerEngine* engine, const char* url);
void mapClose(PlayerEngine* engine);
int32_t mapPlay(PlayerEngine* engine);
void mapPause(PlayerEngine* engine);
void mapStop(PlayerEngine* engine);
int32_t mapSeek(PlayerEngine* engine, int32_t ms);
int32_t mapForward(PlayerEngine* engine, int32_t ms);
int32_t mapRewind(PlayerEngine* engine, int32_t ms);
int32_t mapGetPosition(PlayerEngine* engine);
int32_t mapGetDuration(PlayerEngine* engine);
int32_t mapGetState(PlayerEngine* engine);
int32_t mapGetSourceKind(PlayerEngine* engine); /* SourceKind of the open source */

void mapGetStreamInfo(PlayerEngine* engine, StreamInfo* info);
int32_t mapGetTag(PlayerEngine* engine, TagInfo* tag);
int32_t mapReadFileTag(PlayerEngine* engine, const char* path, TagInfo* tag);
int32_t mapIsPlayable(PlayerEngine* engine, const char* path);

void mapSetEqualizer(PlayerEngine* engine, const EqualizerSettings* settings);
void mapGetEqualizer(PlayerEngine* engine, EqualizerSettings* settings);
void mapSetEffect(PlayerEngine* engine, int32_t effect, const EffectParams* params);
void mapGetEffect(PlayerEngine* engine, int32_t effect, EffectParams* params);
void mapSetBassBoost(PlayerEngine* engine, int32_t level);
int32_t mapGetBassBoost(PlayerEngine* engine);

int32_t mapSetOutputOptions(PlayerEngine* engine, const OutputOptions* options);
void mapGetOutputOptions(PlayerEngine* engine, OutputOptions* options);
int32_t mapSetStreamingOptions(PlayerEngine* engine, const StreamingOptions* options);
void mapGetStreamingOptions(PlayerEngine* engine, StreamingOptions* options);
void mapSetLevelMeter(PlayerEngine* engine, int32_t enabled);
void mapCloseDevice(PlayerEngine* engine);

void mapGetBufferStatus(PlayerEngine* engine, uint32_t* outputCapacityBytes, uint32_t* outputQueuedBytes,
                        uint32_t* networkCapacityBytes, uint32_t* networkFilledBytes);
/* Each buffer holds bufferBytes bytes; texts are cut at a character boundary to fit. */
int32_t mapGetStationInfo(PlayerEngine* engine, char* name, char* genre, char* url, uint32_t bufferBytes);
int32_t mapGetStreamTitle(PlayerEngine* engine, char* title, uint32_t bufferBytes);
int32_t mapGetStreamPhase(PlayerEngine* engine);
int32_t mapGetStreamBufferFill(PlayerEngine* engine);

/* The MapError of the last failed mapOpenFile, mapOpenStream or run (one that
 * ended with the error flag, announced after the reason is kept), and its short
 * reason ("no such file", "HTTP 404 Not Found"), cut at a character boundary to
 * fit. A successful open and every mapPlay that starts a run clear it to
 * MAP_ERROR_NONE with an empty text. text may be null. */
int32_t mapGetLastError(PlayerEngine* engine, char* text, uint32_t bufferBytes);

int32_t mapGetPluginCount(PlayerEngine* engine);
const struct MapDecoder* mapGetPlugin(PlayerEngine* engine, int32_t index);

#ifdef __cplusplus
} /* extern "C" */
#endif

#endif /* CADENZO_MAP_H */
