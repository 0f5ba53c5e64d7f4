// The director's keystroke script: loading, replay into the emulator, the key hook, saving.
#include "director/EventScript.h"
#include "director/KeyHook.h"
#include "director/Unit3.h"

void TDataModule3::LoadEvents() {
  Events.clear();
  if (director::LoadEventFile(TempPath() + "events.dat", Events) == director::ScriptLoad::NotOpened) {
    LiveKeys = 1;
    Recording = 1;
    FStartedRecording = 1;
  } else {
    LiveKeys = 0;
    Recording = 0;
  }
}

void TDataModule3::ReplayEvents() {
  director::ReplayDueEvents(Events, NextEvent, CurrentTime, [this](const Tdemoevent& event) {
    platform::PostMessageA(EmulatorWindow, static_cast<platform::UINT>(event.Msg),
                           static_cast<platform::WPARAM>(static_cast<uint32_t>(event.WParam)), event.LParam);
  });
}

void TDataModule3::SaveEvents() {
  // The current directory is the temporary one: this is the file the show extracted.
  director::SaveEventFile("events.dat", Events);
}

void TDataModule3::ApplicationMessage(TMsg& Msg, bool& Handled) {
  Handled = director::FilterKeyMessage(
      Msg.Message, static_cast<int32_t>(Msg.WParam), static_cast<int32_t>(Msg.LParam), LiveKeys, Recording,
      CurrentTime, Events, [this](uint32_t message, int32_t wParam, int32_t lParam) {
        platform::PostMessageA(EmulatorWindow, message,
                               static_cast<platform::WPARAM>(static_cast<uint32_t>(wParam)), lParam);
      });
}
