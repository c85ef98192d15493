#pragma once

namespace tarvisk {

// Commands a steering motor that has play at the wheels: the wheels move only once the command lies
// more than the play from where they stand, and then stop the play short of it. Left alone, every
// small correction waits until the demand has moved a whole play away, and the vehicle weaves about
// the line while the wheels sit still. The compensator keeps its own estimate of where the wheels
// stand (where that rule leaves them) and offsets each demand by the play in the direction the wheels
// must move, so that they come to rest on the demand itself. Plain state, no locking: the caller
// serialises the calls.
class WheelPlayCompensator {
public:
    // `play`: degrees at the wheels, 0 passes every demand through. `limit`: the largest command.
    explicit WheelPlayCompensator(float play = 0.0f, float limit = 20.0f) : play(play), limit(limit) {}

    // The command that brings the wheels to `demand` (degrees, positive left), within ±limit.
    float Command(float demand);
    // The wheels' position is no longer known (the motor was not commanded for a while): assumed at
    // `wheels`, with no direction of travel.
    void Reset(float wheels = 0.0f);

    float EstimatedWheels() const { return wheels; }
    float Play() const { return play; }

private:
    float play;
    float limit;
    float wheels = 0.0f;  // where the wheels stand by the play's rule
    int direction = 0;    // the way the wheels were last driven: -1 right, +1 left, 0 not yet
};

}  // namespace tarvisk
