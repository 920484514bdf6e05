// The steering keys: one unit of velocity in the keypad's eight
// directions, "5" stops, space relaunches, Enter changes nothing.  Screen y
// grows downwards, so "8" (up) lowers vy.

#include "../display/events.h"
#include "../sim/probe.h"
#include "commands.h"

static void steer(double dvx, double dvy)
{
    probe.vx = probe.vx + dvx;
    probe.vy = probe.vy + dvy;
}

static void steerleft()
{
    steer(-1, 0);
}
static void steerright()
{
    steer(1, 0);
}
static void steerdown()
{
    steer(0, 1);
}
static void steerup()
{
    steer(0, -1);
}
static void steerdownleft()
{
    steer(-1, 1);
}
static void steerdownright()
{
    steer(1, 1);
}
static void steerupleft()
{
    steer(-1, -1);
}
static void steerupright()
{
    steer(1, -1);
}

static void stop()
{
    probe.vx = 0;
    probe.vy = 0;
}

static void relaunch()
{
    launch();
    eventrelaunched(false);
}

// The run loop draws the field again after every command, which is all
// Enter asks for.
static void nochange() {}

void claimsteering()
{
    claim(' ', relaunch);
    claim('4', steerleft);
    claim('6', steerright);
    claim('2', steerdown);
    claim('8', steerup);
    claim('1', steerdownleft);
    claim('3', steerdownright);
    claim('7', steerupleft);
    claim('9', steerupright);
    claim('5', stop);
    claim(13, nochange);
}
