/*
 * Turns a machine id and its JSON definition into a ready session. The reader for the chosen model
 * gives a config or an error, and create_model carries that through the sound format, the ROM and
 * the session, returning the first error it meets. The C function at the end hands out the
 * operation table that the adapter builds around the family.
 */
#include "cores/zx81_ace/zx81_ace_family.hpp"

#include "cores/zx81_ace/definition_reader.hpp"
#include "cores/zx81_ace/zx81_ace_core_machine.hpp"
#include "sdk/core_adapter.hpp"
#include "sdk/rom_images.hpp"

namespace plena::cores::zx81_ace {

namespace {

constexpr std::uint64_t rom_size = 0x2000;

template <class Model, class Config>
sdk::Result<std::unique_ptr<Session>> create_model(sdk::Field<Config> read, sdk::HostLink host) {
  if (!read) {
    return std::unexpected(std::move(read.error()));
  }
  if (auto formats = sdk::announce_formats(host, {Model::Machine::sample_rate, 1}); !formats) {
    return std::unexpected(std::move(formats.error()));
  }
  auto rom = sdk::load_bios_images(read->rom_sources, host, rom_size);
  if (!rom) {
    return std::unexpected(std::move(rom.error()));
  }
  // The config is moved into the session here, so rom_sources has to be used before this line.
  auto session = std::make_unique<ModelSession<Model>>(std::move(*read), host, *rom);
  const plena_video_frame picture = session->video();
  plena_video_geometry geometry{picture.width, picture.height, picture.width, picture.height, picture.aspect};
  host.send(PLENA_HOST_VIDEO_GEOMETRY, &geometry);
  return session;
}

}  // namespace

sdk::Result<std::unique_ptr<Session>> Zx81AceFamily::create(std::string_view machine_id,
                                                            const nlohmann::json& definition, sdk::HostLink host) {
  if (machine_id == Zx81Model::id) {
    return create_model<Zx81Model>(read_zx81_definition(definition), host);
  }
  // Every id other than "zx81" takes this path.
  return create_model<AceModel>(read_ace_definition(definition), host);
}

}  // namespace plena::cores::zx81_ace

extern "C" const plena_core_api* plena_core_entry_zx81_ace(void) {
  return plena::sdk::CoreAdapter<plena::cores::zx81_ace::Zx81AceFamily>::api();
}
