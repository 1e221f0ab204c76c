// The real clock: the local time of day and date, for the credit line of a saved game.
#pragma once

#include "platform/console.h"

class LocalClock final : public Clock {
  public:
    LocalTime now() override;
};
