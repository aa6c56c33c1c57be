/*
 * Builds small directory trees on the host and checks which Linux path a DOS-style or differently
 * cased path resolves to. Components are matched against the real folders without regard to case,
 * drive C comes from ROTAKEY_DRIVE_C, and parts that do not exist keep the spelling given. The
 * last test also counts folder listings through the fake file layer, so its steps build on each
 * other and their order matters.
 */
#include "platform/dos/dos_path.h"

#include "fakes/fake_environment.h"
#include "fakes/fake_file_io.h"
#include "fakes/host_tree.h"
#include "platform/dos/dos_file.h"
#include "platform/process/environment.h"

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
        fakes::FakeEnvironment environment;
        // The root ends in a slash here while the expected paths have just one after it, so
        // joining must not double it.
        platform::set_env("ROTAKEY_DRIVE_C", tree.dir() + "/");

        const std::string d = tree.dir();
        struct Case
        {
                std::string dos;
                std::optional<std::string> linux_path;
        };
        // GT/user.ctl has no exact match but two loose ones, and byte order picks USER.CTL because
        // 'S' (0x53) sorts before 's' (0x73). Missing parts still resolve, while a drive with no
        // folder set gives nullopt.
        const Case cases[] = {
            {d + "/GT/USER.CTL",             d + "/gt/USER.CTL"           },
            {d + "/GT/user.ctl",             d + "/gt/USER.CTL"           },
            {d + "/gt/User.Ctl",             d + "/gt/User.Ctl"           },
            {d + "\\GT\\MSGS\\B.MES",        d + "/gt/msgs/B.mes"         },
            {"C:\\GT\\VORNEKA\\ROTAKEY.CTL", d + "/gt/VorNeka/ROTAKEY.CTL"},
            {"c:/gt/vorneka/",               d + "/gt/VorNeka/"           },
            {"C:\\GT\\NEW\\FILE.TXT",        d + "/gt/NEW/FILE.TXT"       },
            {"Q:\\GT\\USER.CTL",             std::nullopt                 },
        };
        for (const Case& c : cases) {
                SCOPED_TRACE(c.dos);
                EXPECT_EQ(platform::resolve_dos_path(c.dos), c.linux_path);
        }
}

TEST(DosPath, UpperCasedHostPathStillFindsTheTree)
{
        fakes::HostTree tree;
        tree.write("Host/GT.CNF", "BB=X\n");
        std::string upper;
        // The folders above the tree are upper-cased too, so they must be matched without regard
        // to case as well.
        for (char c : tree.dir() + "/HOST/GT.CNF")
                upper += static_cast<char>(
                    std::toupper(static_cast<unsigned char>(c)));
        EXPECT_EQ(platform::resolve_dos_path(upper),
                  tree.dir() + "/Host/GT.CNF");
}

} // namespace

namespace {

// A run lists each folder once, and still finds what it made itself after
// that in any spelling; an exact spelling needs no listing at all.
TEST(DosPath, EachFolderIsListedOnceAndKeepsUpWithTheProgram)
{
        fakes::HostTree tree;
        tree.write("gt/Old.Dat", "");
        fakes::FakeEnvironment environment;
        platform::set_env("ROTAKEY_DRIVE_C", tree.dir());
        const std::string d = tree.dir();
        fakes::FakeFileIo io;
        const auto listings = [&] {
                return io.calls(fakes::FakeFileIo::Call::list_directory);
        };

        EXPECT_EQ(platform::resolve_dos_path(d + "/gt/Old.Dat"),
                  d + "/gt/Old.Dat");
        EXPECT_EQ(listings(), 0);
        EXPECT_EQ(platform::resolve_dos_path("C:\\GT\\OLD.DAT"),
                  d + "/gt/Old.Dat");
        EXPECT_EQ(listings(), 2); // the drive's root and gt

        // Both are made after gt was listed, so the lookups that follow find them without a new
        // listing only if creating them updates what is remembered.
        ASSERT_TRUE(platform::DosFile::open("C:\\GT\\NEW.DAT",
                                            platform::OpenMode::create_empty,
                                            platform::Transfer::binary));
        ASSERT_TRUE(platform::make_directory("C:\\GT\\VORNEKA"));
        EXPECT_EQ(platform::resolve_dos_path("c:\\gt\\new.dat"),
                  d + "/gt/NEW.DAT");
        EXPECT_EQ(platform::resolve_dos_path("c:\\gt\\vorneka\\x.log"),
                  d + "/gt/VORNEKA/x.log");
        ASSERT_TRUE(platform::remove_file("c:\\gt\\new.dat"));
        // A removed name must be forgotten too: the answer is the spelling typed, new.dat, and no
        // longer NEW.DAT.
        EXPECT_EQ(platform::resolve_dos_path("c:\\gt\\new.dat"),
                  d + "/gt/new.dat");
        EXPECT_EQ(platform::resolve_dos_path("C:\\GT\\OLD.DAT"),
                  d + "/gt/Old.Dat");
        EXPECT_EQ(listings(), 3); // and the new VORNEKA
}

} // namespace
