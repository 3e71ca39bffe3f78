#pragma once
// A behaviour that scene data names but that has no fields and no work: objects may carry it,
// and it does nothing.
#include "platform/scene/behaviour.h"

class PlayerController : public platform::Behaviour {};
