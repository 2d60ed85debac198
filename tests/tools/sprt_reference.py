# Reference log-likelihood ratios for SprtTest.cpp, worked out apart from the program's own
# method. For each hypothesis the distribution of the five pair outcomes that makes the counts
# most likely among those with the hypothesis' mean score is found by maximizing the
# log-likelihood directly (no Lagrange multiplier): the distributions with mean s form a
# 3-dimensional plane, and Newton's method in coordinates of that plane, in 50-digit arithmetic,
# climbs the (concave) log-likelihood from a point where every outcome is likely. An outcome never
# seen counts as 1e-3 pairs, as in the program.
#
#   python3 sprt_reference.py COUNTS:ELO0:ELO1...    e.g. 10,20,40,20,10:0:10
import sys
from mpmath import mp, mpf, log, sqrt
mp.dps = 50
A = [mpf(k) / 4 for k in range(5)]

def score_of_elo(e):
    return 1 / (1 + mpf(10) ** (-mpf(e) / 400))

def basis():
    # Orthonormal basis of {d : sum d = 0, sum d a = 0} by Gram-Schmidt.
    rows = [[mpf(1)] * 5, A[:]]
    cands = [[mpf(1) if i == j else mpf(0) for i in range(5)] for j in range(5)]
    out = []
    def dot(u, v): return sum(x * y for x, y in zip(u, v))
    ortho = []
    for r in rows:
        v = r[:]
        for o in ortho:
            c = dot(v, o); v = [x - c * y for x, y in zip(v, o)]
        nv = sqrt(dot(v, v)); ortho.append([x / nv for x in v])
    for c0 in cands:
        v = c0[:]
        for o in ortho + out:
            c = dot(v, o); v = [x - c * y for x, y in zip(v, o)]
        nv = sqrt(dot(v, v))
        if nv > mpf('1e-20'):
            out.append([x / nv for x in v])
        if len(out) == 3: break
    return out

def max_loglik(n, s):
    # A starting point with mean s and every cell positive: the uniform distribution moved along
    # the scores.
    t = (s - mpf(1) / 2)
    q = [mpf(1) / 5 + t * (A[k] - mpf(1) / 2) / sum((a - mpf(1) / 2) ** 2 for a in A) for k in range(5)]
    assert all(x > 0 for x in q) and abs(sum(x * a for x, a in zip(q, A)) - s) < mpf('1e-40')
    B = basis()
    def f(q): return sum(nk * log(qk) for nk, qk in zip(n, q))
    # Newton's method in the plane's coordinates, halving steps that leave the simplex or do not
    # climb.
    for _ in range(500):
        g = mp.matrix([sum(B[j][k] * n[k] / q[k] for k in range(5)) for j in range(3)])
        H = mp.matrix(3, 3)
        for i in range(3):
            for j in range(3):
                H[i, j] = -sum(B[i][k] * B[j][k] * n[k] / q[k] ** 2 for k in range(5))
        step = mp.lu_solve(H, -g)
        h = mpf(1)
        while True:
            cand = [q[k] + h * sum(step[j] * B[j][k] for j in range(3)) for k in range(5)]
            if all(x > 0 for x in cand) and f(cand) >= f(q) - mpf('1e-45'): break
            h /= 2
        q = cand
        if mp.norm(step) * h < mpf('1e-40'): break
    return f(q)

def llr(counts, elo0, elo1):
    n = [mpf(c) if c > 0 else mpf('1e-3') for c in counts]
    return max_loglik(n, score_of_elo(elo1)) - max_loglik(n, score_of_elo(elo0))

for line in sys.argv[1:]:
    c, e0, e1 = line.split(':')
    counts = [int(x) for x in c.split(',')]
    print(line, mp.nstr(llr(counts, e0, e1), 15))
