// What the lyrics timeline needs of the player: state, position, duration and
// seeking. The program's implementation goes through the engine facade;
// tests give a fake.
#pragma once

#include <cstdint>

struct PlayerEngine;

namespace cadenzo::lyrics {

class PlayerControl {
 public:
  virtual ~PlayerControl() = default;
  virtual int32_t state() = 0;  // PlayState
  virtual int32_t positionMs() = 0;
  virtual int32_t durationMs() = 0;
  virtual bool seekMs(int32_t ms) = 0;
};

// Over mapGetState, mapGetPosition, mapGetDuration and mapSeek.
class EnginePlayerControl : public PlayerControl {
 public:
  explicit EnginePlayerControl(PlayerEngine* engine) : engine_(engine) {}
  int32_t state() override;
  int32_t positionMs() override;
  int32_t durationMs() override;
  bool seekMs(int32_t ms) override;

 private:
  PlayerEngine* engine_;
};

}  // namespace cadenzo::lyrics
