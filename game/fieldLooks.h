#pragma once
// An environment's field as the cutter lays it out: the three chunk templates with the
// environment's grass and soil looks, and the materials they share.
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

#include "game/content.h"
#include "platform/render/material.h"
#include "platform/scene/scene.h"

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

}  // namespace grazers
