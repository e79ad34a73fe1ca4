// Decoders see the public headers, platform/ and their own folder.
#include "cadenzo/decode_loop.h"
#include "cadenzo/local_decoder.h"
#include "decoders/wave_decoder.h"
#include "platform/file_reader.h"
