package kovtest;

import java.io.DataInputStream;
import java.io.IOException;
import java.io.InputStream;
import java.io.OutputStream;
import java.net.InetAddress;
import java.net.ServerSocket;
import java.net.Socket;
import java.nio.charset.StandardCharsets;
import java.security.MessageDigest;
import java.util.ArrayList;
import java.util.Base64;
import java.util.List;

/** A web socket server on loopback that keeps the text messages it receives. */
public final class SocketServer {
    private static final List<String> messages = new ArrayList<>();
    private static ServerSocket server;

    private SocketServer() {}

    /** Starts it on a free port, which it answers. */
    public static int start() throws IOException {
        server = new ServerSocket(0, 4, InetAddress.getLoopbackAddress());
        Thread serving = new Thread(SocketServer::serve);
        serving.setDaemon(true);
        serving.start();
        return server.getLocalPort();
    }

    public static synchronized String messages() {
        return String.join("\n", messages);
    }

    /** Waits up to ten seconds for the count of messages. */
    public static synchronized int await(int count) throws InterruptedException {
        long end = System.currentTimeMillis() + 10000;
        while (messages.size() < count && System.currentTimeMillis() < end) SocketServer.class.wait(100);
        return messages.size();
    }

    private static void serve() {
        try (Socket client = server.accept()) {
            InputStream in = client.getInputStream();
            OutputStream out = client.getOutputStream();
            String key = null;
            StringBuilder line = new StringBuilder();
            while (true) {
                int c = in.read();
                if (c < 0) return;
                if (c != '\n') {
                    if (c != '\r') line.append((char) c);
                    continue;
                }
                if (line.length() == 0) break;
                String header = line.toString();
                if (header.toLowerCase().startsWith("sec-websocket-key:")) key = header.substring(18).trim();
                line.setLength(0);
            }
            MessageDigest sha = MessageDigest.getInstance("SHA-1");
            String accept = Base64.getEncoder().encodeToString(
                    sha.digest((key + "258EAFA5-E914-47DA-95CA-C5AB0DC85B11").getBytes(StandardCharsets.US_ASCII)));
            out.write(("HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                    + "Sec-WebSocket-Accept: " + accept + "\r\n\r\n").getBytes(StandardCharsets.US_ASCII));
            out.flush();
            DataInputStream frames = new DataInputStream(in);
            while (true) {
                frames.readUnsignedByte();
                int second = frames.readUnsignedByte();
                long length = second & 0x7f;
                if (length == 126) length = frames.readUnsignedShort();
                else if (length == 127) length = frames.readLong();
                byte[] mask = new byte[4];
                if ((second & 0x80) != 0) frames.readFully(mask);
                byte[] payload = new byte[(int) length];
                frames.readFully(payload);
                for (int i = 0; i < payload.length; ++i) payload[i] ^= mask[i & 3];
                synchronized (SocketServer.class) {
                    messages.add(new String(payload, StandardCharsets.UTF_8));
                    SocketServer.class.notifyAll();
                }
            }
        } catch (Exception ended) {
            // the client went away
        }
    }
}
