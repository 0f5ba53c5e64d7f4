#!/bin/sh
# Pictures of the generated models in the composed scene: the camera's start and four shots of
# the show, and the two logos. Run under an X display (the build wraps it in an Xvfb).
#   shoot.sh SCENEVIEW SCENEDIR OUTDIR
set -eu
view=$1
dir=$2
out=$3
mkdir -p "$out"
shot() {
  name=$1
  shift
  scene=$1
  shift
  "$view" "$dir/$scene" "$@" --out "$out/$name"
  echo "$out/$name.png"
}
shot start machines.txt
shot drive-led machines.txt --position 0 2 3 --target dummyled1
shot centre machines.txt --position 1 2 3 --target GLDummyCube1
shot computer-led machines.txt --position 0 2 3 --target dummyled2
shot circling machines.txt --position 7 2 7 --target GLDummyCube1
shot logo logo.txt --target logo
shot logovyr logovyr.txt --target VyrLogo
