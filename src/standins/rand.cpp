/* rand and srand as the desktop's and the handheld's C library (glibc) have
 * them: the game's draws come from rand, and the same seed must play the
 * same game on every machine. Emscripten's C library (musl) has another
 * generator; the libretro core shares its frontend's process, whose rand
 * anything else in it may draw from or seed. This is glibc's default: an
 * additive feedback generator of degree 31, separation 3, seeded through
 * 16807 * x mod (2^31 - 1) and run 310 steps ahead. */
namespace {

const int DEGREE = 31;
const int SEPARATION = 3;

int state[DEGREE];
int front = SEPARATION; /* index of the tap that is added to */
int rear = 0;
int seeded = 0;

int step() {
    unsigned int value = (unsigned int)state[front] + (unsigned int)state[rear];
    state[front] = (int)value;
    front = (front + 1) % DEGREE;
    rear = (rear + 1) % DEGREE;
    return (int)(value >> 1);
}

} // namespace

extern "C" void srand(unsigned int seed) {
    int word = seed == 0 ? 1 : (int)seed;
    state[0] = word;
    for (int i = 1; i < DEGREE; i++) {
        /* 16807 * word mod (2^31 - 1) without overflow (Schrage). */
        int hi = word / 127773;
        int lo = word % 127773;
        word = 16807 * lo - 2836 * hi;
        if (word < 0) {
            word += 2147483647;
        }
        state[i] = word;
    }
    front = SEPARATION;
    rear = 0;
    for (int i = 0; i < DEGREE * 10; i++) {
        step();
    }
    seeded = 1;
}

extern "C" int rand(void) {
    if (!seeded) {
        srand(1);
    }
    return step();
}
