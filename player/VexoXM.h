#pragma once
// VexoXM: the tracker-module music player. The data model (TVexoXMModule and its object tree)
// is in player/VexoXMModule.h, the player object with its audio thread (TVexoXM) in
// player/VexoXMPlayer.h; this header gives both.
#include "player/VexoXMModule.h"
#include "player/VexoXMPlayer.h"
