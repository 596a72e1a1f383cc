-- Loads the project fresh at one buffer size and exports its session range with the given preset.
-- A positive pre-roll first plays that many seconds of the song, so the plug-in has a history
-- before the export, as it has after a user listened.
local dir, buffer_size, preset, out_dir, name, preroll =
  arg[1], tonumber (arg[2]), arg[3], arg[4], arg[5], tonumber (arg[6] or "0")
local backend = AudioEngine:set_backend ("None (Dummy)", "ardour", "")
backend:set_buffer_size (buffer_size)
assert (load_session (dir, "song"), "could not load " .. dir)
print ("buffer size", Session:get_block_size ())

if preroll > 0 then
  Session:request_locate (0, false, ARDOUR.LocateTransportDisposition.MustStop, ARDOUR.TransportRequestSource.TRS_UI)
  Session:request_roll (ARDOUR.TransportRequestSource.TRS_UI)
  sleep (preroll)
  Session:request_stop (false, false, ARDOUR.TransportRequestSource.TRS_UI)
  sleep (0.3)
end

local export = Session:simple_export ()
assert (export:set_preset (preset), "unknown export preset " .. preset)
export:set_folder (out_dir)
export:set_name (name)
assert (export:run_export (), "export failed")
print ("exported", name)
close_session ()
