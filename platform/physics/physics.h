#pragma once
// platform/physics: colliders, rigid bodies, layers and masks, queries and trigger contacts.
//
//   auto* tile = go->addComponent<MeshCollider>();  tile->setSharedMesh(surface);
//   go->setLayer(8);
//   for (RaycastHit& h : Physics::sphereCastAll(pos, 0.5f, Vector3::right(), 0, 1 << 8))
//     h.collider->getComponent<Tile>();                 // every tile the sphere touches now
//   RaycastHit hit;
//   if (Physics::raycast(p, Vector3::down(), hit)) use(hit.lightmapCoord);
//
//   auto* body = probe->addComponent<Rigidbody>();  body->setIsKinematic(true);
//   probe->addComponent<SphereCollider>()->setIsTrigger(true);
//   body->movePosition(p);                              // applied in the next physics step
//   // behaviours on both objects of a new trigger pair get onTriggerEnter(other collider)
//
//   auto* ball = walker->addComponent<Rigidbody>();     // not kinematic: pushed by solids
//   walker->addComponent<CapsuleCollider>();            // not a trigger: stops at the wall's box
//   Physics::ignoreLayerCollision(20, 9);               // layers 20 and 9 pass through each other
//
// - The world (PhysicsWorld) is a FrameSystem of the scene; the frame loop runs its physics
//   step and then its trigger contacts in every fixed step.
// - Poses reach physics at each step (Physics::syncTransforms forces it); collider setters and
//   setSharedMesh apply at once; a held mesh rebuilt in place is followed at the next step. The
//   world watches each collider's transform and mesh through its change journal, so a step
//   looks only at the colliders that moved or changed.
// - A grid on the x-z plane keeps queries local among tens of thousands of colliders; what a
//   query reads of each collider is packed by the world (one cache line per collider, mesh
//   triangles in one shared pool), so a query over a patch of tiles reads a few runs of memory.
// - Solid contacts (world.h): after the bodies move in a step, the non-trigger spheres, capsules
//   and boxes of non-kinematic bodies are pushed out of the solids they overlap, by projected
//   positions (penetration.h measures the overlaps). Pairs among bodies come from a sweep along x,
//   pairs with still colliders from the grid.
// - The planar box sweep and its 2D colliders are in physics2d.h.
#include "platform/physics/collider.h"
#include "platform/physics/hits.h"
#include "platform/physics/layers.h"
#include "platform/physics/physics2d.h"
#include "platform/physics/queries.h"
#include "platform/physics/rigidbody.h"
#include "platform/physics/world.h"
