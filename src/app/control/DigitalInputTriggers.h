#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>

class AdDaInterface;
class DigitalLines;
class SettingsSets;

// Command strings run by the digital inputs. While monitoring is on, eight input lines are read and combined into
// a word (line k sets bit k when its reading is not 0); when a reading changed, every bit that differs from the
// last word runs, in slot order, each of the twelve command strings whose trigger is set on that line and whose
// level the bit now has. Then the word is remembered, the output lines' states take it and the display follows.
class DigitalInputTriggers {
 public:
  static constexpr int kInputLines = 8;
  static constexpr int kWordBits = 16;

  struct Parts {
    std::function<void(int slot)> runSlot;
    std::function<void()> displayChanged;
  };

  DigitalInputTriggers(AdDaInterface& adda, const SettingsSets& settings, DigitalLines& lines, Parts parts);

  void SetMonitoring(bool on) { monitoring_ = on; }
  bool Monitoring() const { return monitoring_; }

  // The refresh timer's poll on the user-interface thread.
  void Poll();
  // The acquisition threads' poll (any thread): the new word when a reading changed, for InputChanged on the
  // user-interface thread.
  std::optional<std::uint16_t> ReadChange();
  // A changed input word, on the user-interface thread.
  void InputChanged(std::uint16_t word);
  std::uint16_t LastWord() const { return lastWord_; }

 private:
  AdDaInterface& adda_;
  const SettingsSets& settings_;
  DigitalLines& lines_;
  Parts parts_;
  bool monitoring_ = false;
  std::uint16_t lastWord_ = 0;
  std::mutex readingLock_;
  std::array<std::int32_t, kInputLines> readings_{};
};
