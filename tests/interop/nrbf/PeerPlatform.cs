// A platform vector type that is not serialisable by itself, as older files carry it: it reaches the
// stream only through a serialisation surrogate, under its own class name and library.
namespace PeerPlatform
{
    public struct Vector3
    {
        public float x, y, z;

        public Vector3(float x, float y, float z)
        {
            this.x = x;
            this.y = y;
            this.z = z;
        }
    }
}
