#pragma once
// Shared helpers of the module tests: a module on its own (no player), set up like the
// player sets it up at 44100 Hz, and loading from the module writer.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "player/VexoXM.h"
#include "player/testsong/ModuleWriter.h"

struct StandaloneModule {
  std::unique_ptr<TVexoXMModule> Module = std::make_unique<TVexoXMModule>(nullptr);

  StandaloneModule() {
    Module->SampleRate = 44100;
    Module->SamplesPerTick = 882;
    Module->Clear();
  }
  TVexoXMModule* operator->() { return Module.get(); }
  TVexoXMModule& operator*() { return *Module; }

  // Loads the bytes (expecting success) and puts the song at its start, as Play does.
  void Load(const std::vector<uint8_t>& bytes) {
    ASSERT_TRUE(Module->LoadFromMemory(bytes.data(), bytes.size()));
    Module->Restart();
  }
  void LoadXM(const modwriter::Song& song) { Load(modwriter::BuildXM(song)); }
  TVexoXMChannel& Channel(int i) { return *Module->Channels[static_cast<size_t>(i)]; }
};
