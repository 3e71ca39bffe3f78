#pragma once
// An environment's field as the cutter lays it out: the three chunk templates with the
// environment's grass and soil looks, the materials they share, the field's cutter object and
// the floor around it.
//
//   FieldLooks looks = fieldLooks(env);            // content.h
//   c->soilPrefab = chunkTemplates(looks);          // the cutter's templates 0, 1, 2
//   ground->addComponent<MeshRenderer>(looks.ground);
//
// A chunk template carries soilChunk, a mesh holder and renderer, a mesh collider on the
// chunks' layer, and a "bevel" child for the walls; its `ID` is its own index, so the pieces a
// cut splits off keep their kind.
#include <string>
#include <vector>

#include "game/content/content.h"
#include "platform/render/material.h"
#include "platform/scene/scene.h"

class cutter;

namespace grazers {

struct FieldLooks {
  std::vector<platform::MaterialPtr> grass;  // per chunk template
  platform::MaterialPtr soil;                // the walls
  platform::MaterialPtr ground;              // the floor under the field
};

FieldLooks fieldLooks(const Environment& env);

// One chunk template: `id` is its index among the cutter's templates.
platform::Template chunkTemplate(int id, const platform::MaterialPtr& grass,
                                 const platform::MaterialPtr& soil);
std::vector<platform::Template> chunkTemplates(const FieldLooks& looks);

// The field's "cutter" object under `parent` (tag "manager"), set up for the environment's level
// text, cell sizes and looks; it lays the chunks out under itself when it first becomes active.
::cutter* addField(platform::Scene& scene, platform::Transform* parent, const Environment& env,
                   const FieldLooks& looks);
// The floor under and around the field, in the ground's colour.
platform::GameObject* addFloor(platform::Scene& scene, platform::Transform* parent, const Environment& env,
                               const FieldLooks& looks);

}  // namespace grazers
