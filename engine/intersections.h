// Math: line and plane intersections for picking, the 2D line helpers of the shadow fitting and the
// signed distance of a point from a plane. Pure functions in extended precision, thread-safe.
//
// A plane is three points p0, p1, p2 or the equation nx X.x + ny X.y + nz X.z + w = 0.
#pragma once

#include "engine/math_vector.h"

#include <cstdint>

// The point start + direction s (any s) on the plane; false with out = (0, 0, 0) when the direction is
// within 0.0000001 of parallel to the plane.
bool RayPlaneEquation(const TVector3& start, const TVector3& direction, TVector3& out, float nx, float ny,
                      float nz, float w);
// As RayPlaneEquation but only for s from 0 to 1; fails only for an exactly parallel direction.
bool SegmentPlaneIntersect(const TVector3& start, const TVector3& direction, TVector3& out, float nx,
                           float ny, float nz, float w);
// The unbounded line through lineStart toward lineEnd met by the plane of the three points.
bool RayPlaneByTriangle(const TVector3& p0, const TVector3& p1, const TVector3& p2, const TVector3& lineStart,
                        const TVector3& lineEnd, TVector3& out);
// The unbounded line point + direction s met by the plane of the three points; fails, with out =
// (0, 0, 0), only for an exactly parallel direction.
bool RayPlaneIntersect(const TVector3& p0, const TVector3& p1, const TVector3& p2, const TVector3& point,
                       const TVector3& direction, TVector3& out);
// Distance of q from the plane, positive on the side opposite to the normal (p1 - p0) x (p2 - p0).
float PlaneDistance(const TVector3& p0, const TVector3& p1, const TVector3& p2, const TVector3& q);

// The crossing of the line through p1, p2 with the line through p3, p4; false when exactly parallel.
bool LineIntersect2D(const TVector2& p1, const TVector2& p2, const TVector2& p3, const TVector2& p4,
                     TVector2& out);

enum : int32_t { SegmentFootInside = 0, SegmentFootBeforeA = 1, SegmentFootPastB = 2 };
// The foot of p on the line through a and b; the code tells where it lies relative to the segment.
void ProjectOnSegment2D(const TVector2& a, const TVector2& b, const TVector2& p, TVector2& foot,
                        int32_t& code);
