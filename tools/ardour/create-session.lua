-- Creates the check's project: one stereo track with the plug-in on it. A second of recording gives
-- the track a region and its sources, which bounce-check.sh then points at the song's audio, since
-- Ardour 7.3's scripting cannot import a file. The rate (48000) and the plug-in's kind (VST3, or
-- LV2 with its URI as the name) may follow the buffer size.
local dir, plugin_name, buffer_size, rate, kind = arg[1], arg[2], tonumber (arg[3]), tonumber (arg[4] or "48000"), arg[5] or "VST3"
local backend = AudioEngine:set_backend ("None (Dummy)", "ardour", "")
backend:set_buffer_size (buffer_size)
assert (create_session (dir, "song", rate), "could not create the project in " .. dir)

local track = Session:new_audio_track (2, 2, nil, 1, "Song", ARDOUR.PresentationInfo.max_order,
                                       ARDOUR.TrackMode.Normal, true, false):front ()
local plugin = ARDOUR.LuaAPI.new_plugin (Session, plugin_name, ARDOUR.PluginType[kind], "")
assert (not plugin:isnil (), "Ardour does not know the " .. kind .. " " .. plugin_name)
assert (track:to_route ():add_processor_by_index (plugin, 0, nil, true) == 0)

track:rec_enable_control ():set_value (1, PBD.GroupControlDisposition.NoGroup)
Session:maybe_enable_record (false)
Session:request_roll (ARDOUR.TransportRequestSource.TRS_UI)
sleep (1)
Session:request_stop (false, false, ARDOUR.TransportRequestSource.TRS_UI)
sleep (0.5)
track:rec_enable_control ():set_value (0, PBD.GroupControlDisposition.NoGroup)
Session:save_state ("", false, false, false, false, false)
close_session ()
print ("created")
