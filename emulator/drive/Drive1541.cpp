/*
 * Follows the serial bus protocol and turns it into calls on the data channels and the command
 * channel. Listen or Talk sets the role, Second or Tksa picks the channel, and Ciout or Acptr
 * moves bytes; calls that do not fit the current role are ignored. Names and commands are
 * collected in Received and acted on only at Unlisten, when they are complete.
 */
#include "emulator/drive/Drive1541.h"

namespace emulator {

namespace {

constexpr size_t MaxReceived = 256;  // a name or command longer than this is cut off

}  // namespace

Drive1541::Drive1541() {
  Command.Reset();
}

void Drive1541::Reset() {
  // Files still being written are lost here, while the inserted disk stays in place.
  Channels.Drop();
  Command.Reset();
  BusRole = Role::Idle;
  Listening = Pending::None;
  Received.clear();
  TransferRunning = false;
}

void Drive1541::Listen() {
  BusRole = Role::Listener;
  Listening = Pending::None;
  Received.clear();
}

void Drive1541::Talk() {
  BusRole = Role::Talker;
}

void Drive1541::Second(uint8_t command) {
  if (BusRole != Role::Listener) return;
  // The low four bits are the channel and the high four the action: $F2 opens channel 2, $E2
  // closes it.
  Channel = command & 0x0F;
  Received.clear();
  switch (command & 0xF0) {
    case 0xE0:
      Listening = Pending::None;
      if (Channel == CommandChannelNumber) {
        // Closing the command channel closes all data channels too, which saves files being
        // written.
        Channels.CloseAll();
      } else {
        Channels.Close(Channel);
      }
      break;
    case 0xF0:
      Listening = Pending::Open;
      break;
    default:
      Listening = Pending::Data;
      break;
  }
}

void Drive1541::Tksa(uint8_t command) {
  if (BusRole == Role::Talker) Channel = command & 0x0F;
}

void Drive1541::Ciout(uint8_t byte) {
  if (BusRole != Role::Listener) return;
  // File data goes straight to its channel, so the MaxReceived limit applies only to names and
  // commands.
  if (Listening == Pending::Data && Channel != CommandChannelNumber) {
    Channels.Write(Channel, byte);
  } else if (Listening != Pending::None && Received.size() < MaxReceived) {
    Received += static_cast<char>(byte);
  }
}

bool Drive1541::Unlisten() {
  bool worked = false;
  if (BusRole == Role::Listener) {
    if (Listening == Pending::Open && Channel != CommandChannelNumber) {
      Channels.Open(Channel, Received);
      worked = true;
    } else if (Listening == Pending::Data && Channel != CommandChannelNumber) {
      Channels.EndWrite(Channel);  // the last byte came with EOI: a relative file's record ends
    } else if (Listening != Pending::None && Channel == CommandChannelNumber && !Received.empty()) {
      // OPEN 15,8,15,"I" and PRINT#15,"I" both send a command.
      Command.Execute(Received);
      worked = true;
    }
  }
  BusRole = Role::Idle;
  Listening = Pending::None;
  Received.clear();
  return worked;
}

void Drive1541::Untalk() {
  BusRole = Role::Idle;
}

bool Drive1541::Acptr(uint8_t& byte, bool& last) {
  if (BusRole != Role::Talker) return false;
  if (Channel == CommandChannelNumber) {
    byte = Command.Read(last);
    return true;
  }
  return Channels.Read(Channel, byte, last);
}

}  // namespace emulator
