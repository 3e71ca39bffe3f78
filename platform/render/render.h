#pragma once
// platform/render: meshes, materials, shaders, cameras, render textures, the renderer and its
// backends. It draws into a window of platform/window.
//
//   Scene scene;
//   auto stone = std::make_shared<Material>(Shaders::toon());
//   GameObject* tile = scene.createObject("tile");
//   tile->addComponent<MeshFilter>(mesh);                    // MeshPtr, shared with a collider
//   tile->addComponent<MeshRenderer>(stone);                 // same material => same batch
//   GameObject* camObj = scene.createObject("Main Camera");
//   camObj->tag = "MainCamera";
//   Camera* cam = camObj->addComponent<Camera>();            // Camera::main() finds it
//   cam->orthographic = true;  cam->orthographicSize = 8;
//   auto window = Window::open(WindowOptions{});             // or stay on the null backend
//   scene.system<Renderer>().useWindow(*window);
//   Runtime loop(scene, /*headless=*/false);                 // render() runs every frame
//   auto quit = window->onClose.subscribe([&] { loop.quit(); });  // closing ends run()
//   loop.run();  loop.applicationQuit();
//
// Files: mesh.h (mesh data), texture.h, image.h (PNG),
// shader.h (built-in shaders and the list a program adds its own to), material.h, meshRenderer.h (MeshFilter,
// MeshRenderer, SkinnedMeshRenderer), camera.h, rect.h, immediate.h (GL::, Graphics::), particleSystem.h
// (ParticleSystem, ParticleWorld), animator.h (clips, Animator, its system), renderer.h (the system: batching
// from its change journal, stats, screenshots, a scissor for the draws that follow), backend.h +
// nullBackend.h + glBackend.h. mesh.h is plain data with no GPU state and builds as its own target
// (platform_mesh): the physics mesh colliders and a game's mesh builders read and write meshes without
// linking the renderer, and headless tools never pull in GL. Conventions: left-handed world (+x right, +y up,
// +z forward); triangles clockwise seen from the front; screen pixels from the bottom-left corner.
#include "platform/render/animator.h"
#include "platform/render/backend.h"
#include "platform/render/batcher.h"
#include "platform/render/camera.h"
#include "platform/render/glBackend.h"
#include "platform/render/image.h"
#include "platform/render/immediate.h"
#include "platform/render/material.h"
#include "platform/render/mesh.h"
#include "platform/render/meshRenderer.h"
#include "platform/render/nullBackend.h"
#include "platform/render/particleSystem.h"
#include "platform/render/rect.h"
#include "platform/render/renderer.h"
#include "platform/render/shader.h"
#include "platform/render/texture.h"
#include "platform/window/window.h"
