/*
 * Checks path resolution against small trees built on the host: letter case, backslashes, drive
 * letters and missing components. Drives come from environment variables, which the first test
 * sets and clears itself; the second resolves a full host path and needs none.
 */
#include "platform/dos_path.h"

#include "fakes/host_tree.h"
#include "platform/environment.h"

#include <gtest/gtest.h>

namespace {

TEST(DosPath, ResolvesComponentsAsAFatDiskWould)
{
        fakes::HostTree tree;
        tree.write("gt/User.Ctl", "x");
        tree.write("gt/USER.CTL", "y"); // exact spelling wins
        tree.write("gt/msgs/B.mes", "");
        tree.write("gt/msgs/b.MES", ""); // both match B.MES: byte order
        tree.make_dir("gt/VorNeka");
        platform::set_env("ROTAKEY_DRIVE_C", tree.dir() + "/");
        // Cleared so that the nullopt case holds even where the environment running the tests
        // defines this drive.
        platform::set_env("ROTAKEY_DRIVE_Q", std::nullopt);

        const std::string d = tree.dir();
        struct Case {
                std::string dos;
                std::optional<std::string> linux_path;
        };
        // B.MES matches both B.mes and b.MES; 'B' (0x42) sorts before 'b' (0x62), so B.mes is the
        // answer.
        const Case cases[] = {
                {d + "/GT/USER.CTL", d + "/gt/USER.CTL"},
                {d + "/GT/user.ctl", d + "/gt/USER.CTL"},
                {d + "/gt/User.Ctl", d + "/gt/User.Ctl"},
                {d + "\\GT\\MSGS\\B.MES", d + "/gt/msgs/B.mes"},
                {"C:\\GT\\VORNEKA\\ROTAKEY.CTL", d + "/gt/VorNeka/ROTAKEY.CTL"},
                {"c:/gt/vorneka/", d + "/gt/VorNeka/"},
                {"C:\\GT\\NEW\\FILE.TXT", d + "/gt/NEW/FILE.TXT"},
                {"Q:\\GT\\USER.CTL", std::nullopt},
        };
        for (const Case& c : cases) {
                SCOPED_TRACE(c.dos);
                EXPECT_EQ(platform::resolve_dos_path(c.dos), c.linux_path);
        }
        // Later tests must not find C: mapped into this tree. A failed EXPECT does not return, so
        // this is still reached.
        platform::set_env("ROTAKEY_DRIVE_C", std::nullopt);
}

TEST(DosPath, UpperCasedHostPathStillFindsTheTree)
{
        fakes::HostTree tree;
        tree.write("Host/GT.CNF", "BB=X\n");
        std::string upper;
        for (char c : tree.dir() + "/HOST/GT.CNF")
                upper += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        EXPECT_EQ(platform::resolve_dos_path(upper), tree.dir() + "/Host/GT.CNF");
}

} // namespace
