#pragma once

class SettingsRecord;
class SettingsSets;

// What "OK" of the Settings and Flags dialogs does to the settings sets. The dialogs edit a copy; these put it in
// place.
class SettingsEdits {
 public:
  // The Settings dialog on set `set`: the edited record becomes the set, its channel count through the
  // set-number-of-channels operation; every descriptor whose stored fields changed is prepared again (an equation
  // that does not compile writes "ERROR IN FUNCTION STRING" to the message window and leaves no equation); the
  // reopen flag is cleared. When the set is the current one a snapshot is pushed and true is returned: the front
  // panel and the view are to follow.
  static bool ApplySettingsDialog(SettingsSets& sets, int set, const SettingsRecord& edited);

  // The Flags dialog: the edited copy becomes the current settings, with capacity subtraction off unless its
  // button is shown; a snapshot is pushed.
  static void ApplyFlagsDialog(SettingsSets& sets, const SettingsRecord& edited);
};
