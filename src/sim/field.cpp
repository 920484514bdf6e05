#include "field.h"

#include "../display/graphics.h"
#include "random.h"
#include "word.h"

int16_t planetx[maxplanets];
int16_t planety[maxplanets];
int16_t planetgm[maxplanets];
int16_t planetcount;
planetdoubles planetvalues;

void planetschanged()
{
    for (int i = 0; i < maxplanets; i++) {
        planetvalues.x[i] = planetx[i];
        planetvalues.y[i] = planety[i];
        planetvalues.gm[i] = planetgm[i];
    }
}

void makefield()
{
    double t = 0.628;
    int neg = 0;
    for (int i = 0; i < planetcount; i++) {
        double t2 = randbelow(20) + 46;
        double t3 = randbelow(4) + 1;
        // Left to right in doubles: only t2 = 50 makes the product whole,
        // and the ceiling keeps all 80 combinations of t2 and t3 distinct.
        int16_t strength = ceilword(t * t2 * t2 * t3);
        if (neg == 1) {
            strength = static_cast<int16_t>(-strength);
            neg = 0;
        } else {
            neg = 1;
        }
        planetgm[i] = strength;
        planetx[i] = static_cast<int16_t>(randbelow(600) + 41);
        planety[i] = static_cast<int16_t>(randbelow(450) + 31);
    }
    planetschanged();
}

void drawfield()
{
    for (int i = 0; i < planetcount; i++) {
        int c = planetgm[i] > 0 ? 10 : 9;
        setcolor(c);
        putpixel(planetx[i], planety[i], c);
        // Divide first, then drop the sign: -32768 gives 32, and every
        // strength of magnitude 1000r..1000r+999 gets radius r.
        int r = planetgm[i] / 1000;
        circle(planetx[i], planety[i], r < 0 ? -r : r);
    }
}
