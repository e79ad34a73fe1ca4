// Small audio files the playlist tests add: a short WAVE tone and an MPEG
// file with an ID3v1 title and artist.
#pragma once

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>

#include "tests/support/wave_builder.h"

namespace cadenzo::test {

// 16-bit mono 8000 Hz PCM.
inline std::string writeTone(const std::string& path, int ms = 100) {
  return WaveBuilder().fmt(pcmFmt(1, 8000, 16)).data(noise(static_cast<size_t>(ms) * 16)).write(path);
}

// A small MPEG file with an ID3v1 tag.
inline std::string writeTaggedMp3(const std::string& path, const std::string& title, const std::string& artist) {
  std::ifstream in(std::string(CADENZO_FIXTURES) + "/mpeg/mpeg25-l3-8000.mp3", std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::string tag(128, '\0');
  tag.replace(0, 3, "TAG");
  tag.replace(3, std::min<size_t>(title.size(), 30), title.substr(0, 30));
  tag.replace(33, std::min<size_t>(artist.size(), 30), artist.substr(0, 30));
  tag[127] = static_cast<char>(255);
  std::ofstream(path, std::ios::binary) << bytes << tag;
  return path;
}

}  // namespace cadenzo::test
