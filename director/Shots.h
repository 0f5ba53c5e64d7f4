#pragma once
// The show's shots by name: the per-frame motions a shot sets, and the orders of the song whose
// first row cuts to a shot of its own.
#include <cstdint>

namespace director {

// How the camera, or the shot's subject, moves in every frame (`CameraMode`). Amounts per
// frame follow the frame rate. The numbers are the show's own; there is no 1.
enum class TCameraMode : int32_t {
  Still = 0,
  CreepIn = 2,              // camera forward 0.001
  BackAway = 3,             // camera back 0.002 and down 0.001
  Circle = 4,               // round the machines, radius 10 at height 2, a radian a second
  TumbleLogo = 5,           // `logo` turned, pitched and rolled by the clock
  TumbleCube = 6,           // `GLCube1` the same way
  MouseSteering = 7,        // the viewer's mouse orbits and zooms (the hand-over)
  CreepInSpinVyrLogo = 8,   // CreepIn while `collection2` spins with the time step
  CreepInTumbleCube = 9,    // CreepIn and TumbleCube
  BackAwayTumbleCube = 10,  // BackAway and TumbleCube
};

// The orders of the song that cut to a shot.
namespace order {
constexpr int32_t Opening = 0;          // creeping in on the monitor
constexpr int32_t DriveLed = 1;         // close on the drive's LED
constexpr int32_t Machines = 2;         // backing away from the machines
constexpr int32_t Logo = 3;             // the tumbling logo on white
constexpr int32_t DiskListing = 4;      // LOAD"$" and LIST on the monitor
constexpr int32_t ComputerLed = 5;      // close on the computer's LED
constexpr int32_t VyrLogo = 6;          // the spinning VyrLogo in the dark
constexpr int32_t DemoOnMonitor = 8;    // the demo on the monitor
constexpr int32_t Circling = 9;         // the camera circling the machines
constexpr int32_t DemoCube = 10;        // the demo on a tumbling cube
constexpr int32_t RealEmulator = 14;    // "A Real Emulator?"
constexpr int32_t YouHaveControl = 15;  // "You have control ..."
constexpr int32_t HandOver = 16;        // the viewer takes over
}  // namespace order

}  // namespace director
