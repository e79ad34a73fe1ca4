// Menu command identifiers handled by the lyrics timeline.
#pragma once

namespace cadenzo::lyrics {

inline constexpr int kCmdShowPlaylist = 40077;            // "Playlist"
inline constexpr int kCmdShowPlaylistAndLyrics = 40101;   // "Playlist and Lyrics"
inline constexpr int kCmdShowLyrics = 40078;              // "Lyrics"
inline constexpr int kCmdShowLyricsAndComparison = 40097; // "Lyrics and Comparison"
inline constexpr int kCmdLyricsModeStep = 40202;          // "Lyrics Mode"; key mapping only
inline constexpr int kCmdOneSentence = 40196;             // "One Sentence"
inline constexpr int kCmdMultiSentence = 40197;           // "Multi-Sentence"
inline constexpr int kCmdLyricsForward = 40223;           // "Forward 0.5s": lines half a second earlier
inline constexpr int kCmdLyricsBackward = 40222;          // "Backward 0.5s": lines half a second later
inline constexpr int kCmdMarkAB = 40203;                  // "Mark A-B"
inline constexpr int kCmdMarkSentence = 40253;            // "Mark Sentence"

}  // namespace cadenzo::lyrics
