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
    kRefused
};
