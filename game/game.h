#pragma once
// game/: the only place that knows the whole picture. It builds scenes from the game's templates
// and the content files in assets/, sets the fields the behaviours leave to their scene, and runs
// the frame loop in a window or headless. Its rooms, each including only those below it:
//
//   app/        the program: main, command-line options (options.h), the scene table
//               (sceneTable.h), the run of matches behind --matches (matchRunner.h), the
//               autopilot (autopilot.h), the one-behaviour lookup they share (sceneLookup.h),
//               replays kept and played back (replay.h), the window's kept size
//               (windowMemory.h), the gamepad's joystick under the user's animal (gamepad.h),
//               the icon tool (iconTool.cpp)
//   sandboxes/  small scenes that show one piece at a time: the engine demo (demoScene.h), the
//               field (fieldSandbox.h), the animals (animalSandbox.h), one environment
//               (environmentView.h), the UI (uiSandbox.h), the crowd-painting prototype
//               (prototypeScene.h); the launcher icon's scene (iconScene.h, drawn by
//               app/iconTool.cpp, the grazers-icons program)
//   scenes/     the match scene (matchScene.h) with its screens: the match screen
//               (matchScreen.h), the start menu (startMenuScreen.h), the UI builders every
//               screen and sandbox lays itself out with (uiParts.h), the settings panel
//               (settingsPanel.h) and pause (pausePanel.h); the rivals' marks over the match
//               (rivalMarks.h); the fence that keeps the user's animal on its field
//               (fieldFence.h)
//   looks/      what things look like, made in code: animal models (animalModels.h), effects
//               (effects.h), decorations (decorations.h), simple meshes (shapes.h), the field's
//               shaders (fieldShaders.h) and chunk looks (fieldLooks.h)
//   sounds/     the game's sounds, synthesised at start-up (sounds.h), from the pieces in
//               synth.h; the behaviours play them by the names in match/soundCues.h
//   content/    the content loader and its records (content.h): environments, the animals'
//               motions, the bone list and the animal count
//
//   app -> sandboxes -> scenes -> looks -> sounds -> content   (each may include any room to its right)
//
// Every room reaches the engine through platform/ and the game's behaviours through field/,
// match/, animals/, menu/, analytics/ and prototype/.
