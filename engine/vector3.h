// Stand-in for the math module's three-component vector until that module lands; the sound module only
// needs the type. Replace this file's body with an include of the math header at merge.
#pragma once

#ifndef VELMORA_TVECTOR3_DEFINED
#define VELMORA_TVECTOR3_DEFINED
struct TVector3 {
    float x = 0;
    float y = 0;
    float z = 0;
};
#endif
