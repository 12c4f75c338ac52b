#pragma once

// What an exchange, a file body or a device request came to.
enum class Outcome
{
    // The link broke, or the device went out of step: the connections it used are closed.
    kFailed,
    // Everything asked for was done.
    kDone,
    // The user stopped it (the entry being sent was removed); both sides stay in step.
    kCancelled,
    // It could not be done, but both sides stay in step and the link goes on: a file that
    // cannot be read, a destination that cannot be written, a device that said no.
    kRefused,
    // A local file gave fewer bytes than were announced (it shrank, or a read failed) while the
    // device was in the middle of its body: the device waits for the rest and cannot be brought
    // back in step, but the fault is the file's, not the link's.
    kUnreadable
};
