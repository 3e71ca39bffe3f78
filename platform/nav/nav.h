#pragma once
// platform/nav: navigation surfaces, their run-time build, sampling and agents, over Recast
// (build), Detour (queries) and DetourCrowd (steering and avoidance).
//
//   auto* surface = ground->addComponent<NavMeshSurface>();    // walkable geometry below ground
//   surface->useGeometry = NavMeshSurface::Geometry::PhysicsColliders;
//   surface->buildNavMesh();                                     // walkable from now on
//   NavMeshHit hit;
//   if (NavMesh::samplePosition(p, hit, 1.0f, 1)) ...           // nearest point within 1, area 0
//   auto* agent = walker->addComponent<NavMeshAgent>();         // binds to the mesh under it
//   agent->setDestination(hit.position);                         // walks there from next frame
//
// Files: navMeshData.h (the build and queries over one mesh, no scene), navMeshSurface.h (the
// component that collects geometry and builds), navMeshWorld.h (the scene's system: data,
// crowds, the agent pass; NavMesh, the flat calls), navMeshAgent.h, navMeshDebugView.h.
// The frame loop runs the agent pass after the routine pass and before lateUpdate; agents move
// their own transforms. Areas: polygon area i answers to mask bit i (walkable, area 0, is 1).
#include "platform/nav/navMeshAgent.h"
#include "platform/nav/navMeshData.h"
#include "platform/nav/navMeshDebugView.h"
#include "platform/nav/navMeshSurface.h"
#include "platform/nav/navMeshWorld.h"
