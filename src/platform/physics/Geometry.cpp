// Closed-form tests only (no iteration, no margins), so the answers are exact up to double rounding.
#include "platform/physics/Geometry.h"

#include <algorithm>
#include <cmath>

namespace vh::geom {

namespace {

Vec Min(Vec a, Vec b) {
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z)};
}
Vec Max(Vec a, Vec b) {
    return {std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z)};
}

// Dot products with the axes undo the box's rotation. This works, and keeps distances unchanged,
// only while the axes are unit length and perpendicular.
Vec ToBoxLocal(const Shape& box, Vec p) {
    Vec d = p - box.center;
    return {Dot(d, box.axes[0]), Dot(d, box.axes[1]), Dot(d, box.axes[2])};
}
Vec FromBoxLocal(const Shape& box, Vec l) {
    return box.center + box.axes[0] * l.x + box.axes[1] * l.y + box.axes[2] * l.z;
}

double SqrDistancePointBox(const Shape& box, Vec p) {
    Vec l = ToBoxLocal(box, p);
    double sum = 0.0;
    for (int i = 0; i < 3; ++i) {
        double h = box.half[i];
        double v = l[i];
        // Only the part beyond a face counts. With half sizes of 1, local point (3, 0.5, -2) has
        // excesses 2, 0 and 1, so the squared distance is 5; a point inside gives 0.
        double excess = v < -h ? -h - v : (v > h ? v - h : 0.0);
        sum += excess * excess;
    }
    return sum;
}

Vec ClosestPointSegment(Vec p, Vec a, Vec b) {
    Vec ab = b - a;
    double len2 = SqrLength(ab);
    // A segment of no length is the point a; returning here avoids dividing by zero.
    if (len2 <= 0.0)
        return a;
    double t = std::clamp(Dot(p - a, ab) / len2, 0.0, 1.0);
    return a + ab * t;
}

// Clips segment p-q (local box coordinates) against the closed box; true if any part remains.
bool SegmentHitsBoxLocal(Vec p, Vec q, Vec half) {
    Vec d = q - p;
    double t0 = 0.0, t1 = 1.0;
    for (int i = 0; i < 3; ++i) {
        double o = p[i], di = d[i], h = half[i];
        // A segment parallel to this pair of faces never crosses them, so its position alone
        // decides and the division below is avoided.
        if (di == 0.0) {
            if (o < -h || o > h)
                return false;
            continue;
        }
        // Fractions of the segment at which it crosses the two faces. From -3 to 1 with h = 1 they
        // are 0.5 and 1, and the kept range narrows to that stretch.
        double ta = (-h - o) / di, tb = (h - o) / di;
        if (ta > tb)
            std::swap(ta, tb);
        t0 = std::max(t0, ta);
        t1 = std::min(t1, tb);
        if (t0 > t1)
            return false;
    }
    return true;
}

// The 12 edges of a box, as pairs of world points.
void BoxEdges(const Shape& box, Vec (&ends)[12][2]) {
    int n = 0;
    for (int axis = 0; axis < 3; ++axis) {
        // Four edges run along each axis: u and v take the four sign pairs while the axis itself
        // goes from -half to +half. That fills the 12 entries exactly.
        int u = (axis + 1) % 3, v = (axis + 2) % 3;
        for (int su = -1; su <= 1; su += 2) {
            for (int sv = -1; sv <= 1; sv += 2) {
                double l[3];
                l[u] = su * box.half[u];
                l[v] = sv * box.half[v];
                l[axis] = -box.half[axis];
                ends[n][0] = FromBoxLocal(box, {l[0], l[1], l[2]});
                l[axis] = box.half[axis];
                ends[n][1] = FromBoxLocal(box, {l[0], l[1], l[2]});
                ++n;
            }
        }
    }
}

double SqrDistanceSegmentBox(const Shape& box, Vec p, Vec q) {
    // This test has to come first: a segment that pierces two faces can be far from every edge and
    // have both ends outside, yet its distance is 0.
    if (SegmentHitsBoxLocal(ToBoxLocal(box, p), ToBoxLocal(box, q), box.half))
        return 0.0;
    // Outside the box the nearest pair is either an end of the segment against the box, or the segment against
    // an edge: a nearest point inside a face leaves the segment parallel to it, where an end is as near.
    double best = std::min(SqrDistancePointBox(box, p), SqrDistancePointBox(box, q));
    Vec edges[12][2];
    BoxEdges(box, edges);
    for (auto& e : edges)
        best = std::min(best, SqrDistanceSegmentSegment(p, q, e[0], e[1]));
    return best;
}

// Separating-axis test; touching boxes (gap exactly 0) overlap.
bool BoxesOverlap(const Shape& a, const Shape& b) {
    Vec t = b.center - a.center;
    // Compares the projected centre distance with the sum of both projected half widths. The axis
    // need not be unit length, since both sides scale with it. Half widths 1 and 1 with centres 2
    // apart are not separated.
    auto separated = [&](Vec axis) {
        double ra = 0.0, rb = 0.0;
        for (int i = 0; i < 3; ++i) {
            ra += a.half[i] * std::abs(Dot(a.axes[i], axis));
            rb += b.half[i] * std::abs(Dot(b.axes[i], axis));
        }
        return std::abs(Dot(t, axis)) > ra + rb;
    };
    for (int i = 0; i < 3; ++i) {
        if (separated(a.axes[i]) || separated(b.axes[i]))
            return false;
    }
    // Boxes can also be kept apart edge against edge, which the six face axes miss; the nine cross
    // products cover those directions.
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            Vec axis = Cross(a.axes[i], b.axes[j]);
            // Parallel edges give no axis of their own; the face axes already cover that direction.
            if (SqrLength(axis) < 1e-20)
                continue;
            if (separated(axis))
                return false;
        }
    }
    return true;
}

// The ray pieces below assume the origin lies strictly outside the piece.
bool RaySphere(Vec c, double r, Vec o, Vec d, double maxT, double& t, Vec& n) {
    // Solves t*t + 2*b*t + cc = 0 for the distance, which requires d to be unit length. With r =
    // 1, the origin 3 before the centre and d pointing at it, b = -3, cc = 8, disc = 1 and the hit
    // is at 2.
    Vec m = o - c;
    double b = Dot(m, d);
    double cc = SqrLength(m) - r * r;
    // An origin on or in the ball, or a ray heading away from its centre, has no entry point
    // ahead.
    if (cc <= 0.0 || b > 0.0)
        return false;
    double disc = b * b - cc;
    if (disc < 0.0)
        return false;
    double hit = std::max(0.0, -b - std::sqrt(disc));
    if (hit > maxT)
        return false;
    t = hit;
    // A ball of radius 0 has no surface direction, so the normal faces back along the ray.
    n = r > 0.0 ? (m + d * hit) * (1.0 / r) : d * -1.0;
    return true;
}

// Takes the nearest hit among the two cap balls and the cylinder side between them. On a miss, t
// and n are left as they were.
bool RayCapsule(Vec a, Vec b, double r, Vec o, Vec d, double maxT, double& t, Vec& n) {
    bool found = false;
    double bestT = maxT;
    Vec bestN;
    double ht;
    Vec hn;
    if (RaySphere(a, r, o, d, bestT, ht, hn)) {
        found = true, bestT = ht, bestN = hn;
    }
    // RaySphere accepts a hit equal to its limit, so the strict comparison keeps the first cap on
    // a tie.
    if (RaySphere(b, r, o, d, bestT, ht, hn) && (!found || ht < bestT)) {
        found = true, bestT = ht, bestN = hn;
    }
    double len = std::sqrt(SqrLength(b - a));
    if (len > 0.0) {
        Vec u = (b - a) * (1.0 / len);
        Vec m = o - a;
        double md = Dot(m, u), nd = Dot(d, u);
        // Removing the parts along the capsule's axis leaves a ray against a circle. Here dp is
        // generally shorter than unit length, so qa stays in the quadratic. A ray almost parallel
        // to the axis has qa near 0 and can enter only through a cap.
        Vec mp = m - u * md, dp = d - u * nd;
        double qa = Dot(dp, dp), qb = Dot(mp, dp), qc = Dot(mp, mp) - r * r;
        // An origin inside the endless cylinder enters through a cap sphere, found above.
        if (qa > 1e-18 && qc > 0.0) {
            double disc = qb * qb - qa * qc;
            if (disc >= 0.0) {
                double side = (-qb - std::sqrt(disc)) / qa;
                // The hit's position along the axis: outside 0 to len it lies on the endless
                // cylinder but not on this capsule's side.
                double s = md + side * nd;
                if (side >= 0.0 && s >= 0.0 && s <= len && (!found || side < bestT) && side <= maxT) {
                    found = true, bestT = side, bestN = (mp + dp * side) * (1.0 / r);
                }
            }
        }
    }
    if (found) {
        t = bestT;
        n = bestN;
    }
    return found;
}

// The half sizes are passed apart from the box so that Cast can test a box pushed out along one
// axis. Turning the direction into local space keeps its length, so t is also the distance in
// world space.
bool RayBox(const Shape& box, Vec half, Vec o, Vec d, double maxT, double& t, Vec& n) {
    Vec lo = ToBoxLocal(box, o);
    Vec ld{Dot(d, box.axes[0]), Dot(d, box.axes[1]), Dot(d, box.axes[2])};
    // Starting the range at 0 and maxT rejects boxes behind the origin or beyond the limit, while
    // an entry at exactly maxT still counts.
    double tmin = 0.0, tmax = maxT;
    int axis = -1;
    double sign = 0.0;
    for (int i = 0; i < 3; ++i) {
        double oi = lo[i], di = ld[i], h = half[i];
        if (di == 0.0) {
            if (oi < -h || oi > h)
                return false;
            continue;
        }
        double ta = (-h - oi) / di, tb = (h - oi) / di;
        // Moving in the positive direction enters through the negative face, whose outward normal
        // is -1 on that axis; the swap below means the opposite.
        double enterSign = -1.0;
        if (ta > tb) {
            std::swap(ta, tb);
            enterSign = 1.0;
        }
        // The entry time is the latest entry over the axes; that axis is the face the ray comes through.
        if (ta > tmin || (axis < 0 && ta >= tmin)) {
            tmin = ta;
            axis = i;
            sign = enterSign;
        }
        tmax = std::min(tmax, tb);
        if (tmin > tmax)
            return false;
    }
    // No face was entered at or after 0, as when the origin is inside the box, so there is no face
    // to report.
    if (axis < 0)
        return false;
    t = tmin;
    n = box.axes[axis] * sign;
    return true;
}

} // namespace

double SqrDistancePointSegment(Vec p, Vec a, Vec b) {
    return SqrLength(p - ClosestPointSegment(p, a, b));
}

// Finds the parameters s and t of the nearest points on the two segments, each in 0 to 1, then
// measures between them. Segments of no length are handled as points first, which keeps a and e
// from being zero divisors.
double SqrDistanceSegmentSegment(Vec p1, Vec q1, Vec p2, Vec q2) {
    Vec d1 = q1 - p1, d2 = q2 - p2, r = p1 - p2;
    double a = Dot(d1, d1), e = Dot(d2, d2), f = Dot(d2, r);
    double s = 0.0, t = 0.0;
    if (a <= 0.0 && e <= 0.0)
        return SqrLength(r);
    if (a <= 0.0) {
        t = std::clamp(f / e, 0.0, 1.0);
    } else {
        double c = Dot(d1, r);
        if (e <= 0.0) {
            s = std::clamp(-c / a, 0.0, 1.0);
        } else {
            double b = Dot(d1, d2);
            double denom = a * e - b * b;
            // For parallel segments denom is 0 and many pairs are equally near, so s starts at 0
            // and t is worked out from it.
            s = denom > 0.0 ? std::clamp((b * f - c * e) / denom, 0.0, 1.0) : 0.0;
            t = (b * s + f) / e;
            // Once t is clamped, s no longer matches it and must be projected again from that end.
            // For (0,0,0)-(2,0,0) against (1,1,0)-(1,3,0), t comes out as -0.5, becomes 0, s is
            // 0.5 and the squared distance is 1.
            if (t < 0.0) {
                t = 0.0;
                s = std::clamp(-c / a, 0.0, 1.0);
            } else if (t > 1.0) {
                t = 1.0;
                s = std::clamp((b - c) / a, 0.0, 1.0);
            }
        }
    }
    return SqrLength((p1 + d1 * s) - (p2 + d2 * t));
}

Aabb BoundsOf(const Shape& s) {
    switch (s.kind) {
    case ShapeKind::Sphere: {
        Vec r{s.radius, s.radius, s.radius};
        return {s.center - r, s.center + r};
    }
    case ShapeKind::Box: {
        Vec e;
        for (int k = 0; k < 3; ++k) {
            // The reach along world axis k adds up each box axis's share, signs dropped. A box
            // with half sizes of 1 turned 45 degrees about z reaches about 1.414 along x and y.
            double v = std::abs(s.axes[0][k]) * s.half.x + std::abs(s.axes[1][k]) * s.half.y +
                       std::abs(s.axes[2][k]) * s.half.z;
            (k == 0 ? e.x : (k == 1 ? e.y : e.z)) = v;
        }
        return {s.center - e, s.center + e};
    }
    case ShapeKind::Capsule: {
        Vec r{s.radius, s.radius, s.radius};
        return {Min(s.a, s.b) - r, Max(s.a, s.b) + r};
    }
    }
    return {};
}

Vec ClosestPoint(const Shape& s, Vec p) {
    switch (s.kind) {
    case ShapeKind::Sphere: {
        Vec d = p - s.center;
        double len2 = SqrLength(d);
        // Inside or on the surface the point is its own answer. This also catches a point at the
        // centre, where the division below would be by zero.
        if (len2 <= s.radius * s.radius)
            return p;
        return s.center + d * (s.radius / std::sqrt(len2));
    }
    case ShapeKind::Box: {
        Vec l = ToBoxLocal(s, p);
        // Clamping each local coordinate gives the nearest point because the box's axes are
        // perpendicular; an inside point is left unclamped and only turned back.
        return FromBoxLocal(s, {std::clamp(l.x, -s.half.x, s.half.x), std::clamp(l.y, -s.half.y, s.half.y),
                                std::clamp(l.z, -s.half.z, s.half.z)});
    }
    case ShapeKind::Capsule: {
        Vec c = ClosestPointSegment(p, s.a, s.b);
        Vec d = p - c;
        double len2 = SqrLength(d);
        if (len2 <= s.radius * s.radius)
            return p;
        return c + d * (s.radius / std::sqrt(len2));
    }
    }
    return p;
}

double SqrDistance(const Shape& s, Vec p) {
    return SqrLength(p - ClosestPoint(s, p));
}

bool OverlapsSphere(const Shape& s, Vec c, double r) {
    switch (s.kind) {
    case ShapeKind::Sphere: {
        double sum = s.radius + r;
        // Comparing squares avoids a root and keeps touching inclusive: radii 1 and 0.5 at
        // distance 1.5 give 2.25 <= 2.25.
        return SqrLength(c - s.center) <= sum * sum;
    }
    case ShapeKind::Box:
        return SqrDistancePointBox(s, c) <= r * r;
    case ShapeKind::Capsule: {
        double sum = s.radius + r;
        return SqrDistancePointSegment(c, s.a, s.b) <= sum * sum;
    }
    }
    return false;
}

bool Overlaps(const Shape& a, const Shape& b) {
    // The order matters: once balls are dealt with, only capsules and boxes remain, so a capsule
    // left after the capsule pair must be facing a box.
    if (a.kind == ShapeKind::Sphere)
        return OverlapsSphere(b, a.center, a.radius);
    if (b.kind == ShapeKind::Sphere)
        return OverlapsSphere(a, b.center, b.radius);
    if (a.kind == ShapeKind::Capsule && b.kind == ShapeKind::Capsule) {
        double sum = a.radius + b.radius;
        return SqrDistanceSegmentSegment(a.a, a.b, b.a, b.b) <= sum * sum;
    }
    if (a.kind == ShapeKind::Capsule)
        return SqrDistanceSegmentBox(b, a.a, a.b) <= a.radius * a.radius;
    if (b.kind == ShapeKind::Capsule)
        return SqrDistanceSegmentBox(a, b.a, b.b) <= b.radius * b.radius;
    return BoxesOverlap(a, b);
}

// Sweeps a ball of radius inflate, or a plain ray when it is 0, and reports its first contact. The
// direction must be unit length for distance to be a true length. Both outputs are written only on
// a hit.
bool Cast(const Shape& s, Vec origin, Vec direction, double inflate, double maxDistance, double& distance,
          Vec& normal) {
    // A sweep that starts touching or overlapping reports no hit. The ray pieces also rely on
    // this, as they need an origin strictly outside.
    if (OverlapsSphere(s, origin, inflate))
        return false;
    double t = 0.0;
    Vec n;
    bool hit = false;
    switch (s.kind) {
    case ShapeKind::Sphere:
        hit = RaySphere(s.center, s.radius + inflate, origin, direction, maxDistance, t, n);
        break;
    case ShapeKind::Capsule:
        hit = RayCapsule(s.a, s.b, s.radius + inflate, origin, direction, maxDistance, t, n);
        break;
    case ShapeKind::Box: {
        if (inflate <= 0.0) {
            hit = RayBox(s, s.half, origin, direction, maxDistance, t, n);
            break;
        }
        // The box grown by a sphere is the union of the box pushed out along each axis and a capsule
        // around each edge, so the first contact is the nearest first contact of those pieces.
        double best = maxDistance;
        double pt;
        Vec pn;
        for (int axis = 0; axis < 3; ++axis) {
            Vec half = s.half;
            (axis == 0 ? half.x : (axis == 1 ? half.y : half.z)) += inflate;
            // Each hit lowers best, which shortens the search for later pieces. The !hit part lets
            // in a first contact at exactly maxDistance, which is not less than best.
            if (RayBox(s, half, origin, direction, best, pt, pn) && (!hit || pt < best)) {
                hit = true, best = pt, t = pt, n = pn;
            }
        }
        Vec edges[12][2];
        BoxEdges(s, edges);
        for (auto& e : edges) {
            if (RayCapsule(e[0], e[1], inflate, origin, direction, best, pt, pn) && (!hit || pt < best)) {
                hit = true, best = pt, t = pt, n = pn;
            }
        }
        break;
    }
    }
    if (!hit)
        return false;
    if (inflate > 0.0) {
        // The contact normal of a moving sphere points from the touched point towards the sphere's centre.
        Vec centre = origin + direction * t;
        Vec away = centre - ClosestPoint(s, centre);
        double len2 = SqrLength(away);
        // With the centre almost on the touched point the difference has no reliable direction, so
        // the normal from the ray piece is kept.
        if (len2 > 1e-24)
            n = away * (1.0 / std::sqrt(len2));
    }
    distance = t;
    normal = n;
    return true;
}

} // namespace vh::geom
